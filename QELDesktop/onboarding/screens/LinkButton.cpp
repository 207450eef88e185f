/*
 * Draws a button as link text in the headline font. Its size is the text's width plus 2 points on
 * each side. A look change asks for new geometry, so the size follows the font of the new look.
 */
#include "onboarding/screens/LinkButton.h"

#include <QPainter>

LinkButton::LinkButton(const QString& title, std::function<void()> action, QWidget* parent) : Hovering<QAbstractButton>(parent)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The action is moved into the click handler. An empty action makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QFont LinkButton::linkFont() const
{
    QFont font = KitStyle::font(Type::Role::headline, this);
    // The underline shows only while the pointer hovers and the button is enabled. The size hint
    // measures the plain headline font.
    font.setUnderline(hovering() && isEnabled());
    return font;
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::font(Type::Role::headline, this));
    // The 4 extra points give 2 on each side, which matches the 2-point inset used when painting.
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 4};
}

bool LinkButton::event(QEvent* event)
{
    // The headline font may change with the look, so the cached size hint is dropped before the
    // event is passed on.
    if (event->type() == KitStyle::lookChangedEvent()) updateGeometry();
    return Hovering<QAbstractButton>::event(event);
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(linkFont());
    painter.setPen(KitStyle::color(Palette::Color::accent, this, isEnabled() ? 1.0 : 0.4));
    painter.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (showsFocusRing()) KitStyle::paintFocusRing(painter, KitStyle::continuousRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4), KitStyle::color(Palette::Color::accent, this));
}
