/*
 * Implements the settings line edit. It paints its own rounded card surface under the stock text
 * drawing, takes Return and Enter before the base class sees them, and refreshes its font and
 * colours whenever the look changes or the field moves under a new parent.
 */
#include "settings/views/PaneField.h"

#include "kit/KitStyle.h"

#include <QKeyEvent>
#include <QPainter>

using Palette::Color;

PaneField::PaneField(const QString& placeholder, std::function<void(const QString&)> edited, std::function<void()> onSubmit, QWidget* parent)
    : QLineEdit(parent)
    , onSubmit_(std::move(onSubmit))
{
    setPlaceholderText(placeholder);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(10, 8, 10, 8);
    // Any change counts, typed or set by an assistive tool.
    if (edited) connect(this, &QLineEdit::textChanged, this, [edited = std::move(edited)](const QString& text) { edited(text); });
    restyle();
}

void PaneField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onSubmit_) onSubmit_();
        event->accept(); // taken here: no default button behind it fires
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PaneField::paintEvent(QPaintEvent* event)
{
    {
        // The painter is scoped so it ends before the base paintEvent opens its own painter on the
        // same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset places the one-pixel outline on pixel centres, keeping the stroke
        // crisp and inside the widget rect.
        KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, KitStyle::color(Color::card2, this),
            KitStyle::color(Color::line, this));
    }
    QLineEdit::paintEvent(event);
}

bool PaneField::event(QEvent* event)
{
    // KitStyle is queried with this widget, so a new parent can change the scaled font and colours
    // and they are fetched again.
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange) restyle();
    return QLineEdit::event(event);
}

void PaneField::restyle()
{
    setFont(KitStyle::systemFont(13, Type::Weight::regular, this));
    QPalette colours = palette();
    // A transparent base lets the surface painted in paintEvent show through behind the text.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, KitStyle::color(Color::text, this));
    colours.setColor(QPalette::PlaceholderText, KitStyle::color(Color::text3, this));
    setPalette(colours);
}
