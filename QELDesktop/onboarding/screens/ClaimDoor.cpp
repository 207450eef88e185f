/*
 * Builds the claim screen's capsule button. The constructor ties the click to the given action,
 * setTitle keeps the shown text and the accessible name together and asks for new geometry,
 * sizeHint derives a fixed size from the title's width, and paintEvent fills the capsule and
 * centres the title.
 */
#include "onboarding/screens/ClaimDoor.h"

#include <QPainter>

ClaimDoor::ClaimDoor(const QString& title, std::function<void()> action, QWidget* parent) : Hovering<QAbstractButton>(parent)
{
    setTitle(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The action is moved into the lambda, and an empty std::function is skipped rather than
    // called.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void ClaimDoor::setTitle(const QString& title)
{
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize ClaimDoor::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::systemFont(17, Type::Weight::semibold, this));
    // Width is the title's advance plus 56 scaled points, but at least 240; e.g. a 150-point title
    // at factor 1 gives max(206, 240) = 240.
    return {std::max(metrics.horizontalAdvance(text()) + KitStyle::scaled(56, this), KitStyle::scaled(240, this)), KitStyle::scaled(48, this)};
}

void ClaimDoor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto shape = KitStyle::capsule(QRectF(rect()).adjusted(1, 1, -1, -1));
    // Disabled always gives 0.5, even under the pointer.
    painter.fillPath(shape, KitStyle::color(Palette::Color::accent, this, hovering() && isEnabled() ? 0.88 : isEnabled() ? 1.0 : 0.5));
    painter.setFont(KitStyle::systemFont(17, Type::Weight::semibold, this));
    painter.setPen(KitStyle::color(Palette::Color::onAccent, this));
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (showsFocusRing()) KitStyle::paintFocusRing(painter, shape, KitStyle::color(Palette::Color::accentInk, this));
}
