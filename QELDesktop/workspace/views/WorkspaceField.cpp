/*
 * Draws and styles the workspace text fields and routes their keys and focus loss to the holder's
 * callbacks. The constructor sets the placeholder, the frameless look and the margins, then
 * restyle picks the font and palette. event reruns restyle when the kit's look changes, the parent
 * changes or the widget is polished, so colours follow the surroundings. keyPressEvent always
 * takes Return and Enter, and takes Escape only when onEscape is set. focusOutEvent filters out
 * window switches and popups before onFocusLost, and paintEvent draws the look's background under
 * the stock text.
 */
#include "workspace/views/WorkspaceField.h"

#include "kit/KitStyle.h"

#include <QKeyEvent>
#include <QPainter>

using Palette::Color;

namespace {
constexpr double kTextSize = 12;
constexpr int kPadX = 6;
constexpr int kPadY = 2;
} // namespace

WorkspaceField::WorkspaceField(const QString& placeholder, Look look, QWidget* parent)
    : QLineEdit(parent)
    , look_(look)
{
    setPlaceholderText(placeholder);
    // The placeholder doubles as the accessible name, so the field has a label even without a
    // visible caption.
    setAccessibleName(placeholder);
    setFrame(false);
    setTextMargins(kPadX, kPadY, kPadX, kPadY);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    restyle();
}

QSize WorkspaceField::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    // Height is the font height plus the padding above and below plus 6; a font height of 15 gives
    // 15 + 4 + 6 = 25. The width stays the stock line edit's.
    return {base.width(), fontMetrics().height() + 2 * kPadY + 6};
}

bool WorkspaceField::event(QEvent* event)
{
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)
        restyle();
    return QLineEdit::event(event);
}

void WorkspaceField::restyle()
{
    const QFont f = KitStyle::systemFont(kTextSize, Type::Weight::regular, this);
    // Setting the font only when it differs avoids a font change and relayout on every restyle.
    if (font() != f) setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Text, KitStyle::color(Color::text, this));
    p.setColor(QPalette::PlaceholderText, KitStyle::color(Color::text4, this));
    // A transparent base lets the shape painted in paintEvent show through QLineEdit's own
    // drawing.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Highlight, KitStyle::color(Color::accent, this, 0.35));
    p.setColor(QPalette::HighlightedText, KitStyle::color(Color::text, this));
    setPalette(p);
}

void WorkspaceField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is accepted before the callback runs, so it stops here even when onSubmit is
        // empty.
        event->accept();
        if (onSubmit) onSubmit(); // may delete this field later, never now
        return;
    case Qt::Key_Escape:
        // With no onEscape the key falls to QLineEdit's handling and can travel on to the
        // enclosing view.
        if (!onEscape) break;
        event->accept();
        onEscape();
        return;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void WorkspaceField::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first, so the line edit finishes its own focus-out work before a
    // callback can rebuild the view.
    QLineEdit::focusOutEvent(event);
    const auto reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (onFocusLost) onFocusLost();
}

void WorkspaceField::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLineEdit::paintEvent opens its own on the same
        // widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps a 1-pixel stroke inside the widget and on whole pixels.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (look_) {
        case Look::pane:
            painter.fillPath(KitStyle::continuousRect(bounds, 6), KitStyle::color(Color::card2, this));
            break;
        case Look::rounded: {
            const QPainterPath shape = KitStyle::continuousRect(bounds, 5);
            painter.fillPath(shape, KitStyle::color(Color::card, this));
            // The border turns to the accent ink at 0.6 opacity while focused, and stays the plain
            // line colour otherwise.
            painter.strokePath(shape, QPen(KitStyle::color(hasFocus() ? Color::accentInk : Color::line, this, hasFocus() ? 0.6 : 1.0), 1.0));
            break;
        }
        case Look::inlineAdd: {
            const QPainterPath shape = KitStyle::continuousRect(bounds, 4);
            painter.fillPath(shape, KitStyle::color(Color::card2, this));
            painter.strokePath(shape, QPen(KitStyle::color(Color::accentInk, this, 0.45), 1.0));
            break;
        }
        }
    }
    QLineEdit::paintEvent(event);
}
