/*
 * Turns the button's pressed and released signals into a progress value from 0 to 1. A
 * QVariantAnimation eases that value and repaints the button at each step. The button's paint then
 * calls `apply` to scale and dim by that progress.
 */
#include "kit/PressablePill.h"

#include "kit/KitStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <chrono>

namespace {
constexpr auto kPressEase = std::chrono::milliseconds(120);
constexpr double kPressedScale = 0.97;
constexpr double kPressedOpacity = 0.86;
} // namespace

PressablePill::PressablePill(QAbstractButton& button)
    : QObject(&button)
    , button_(button)
{
    animation_.setDuration(static_cast<int>(kPressEase.count()));
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        button_.update();
    });
    connect(&button_, &QAbstractButton::pressed, this, [this] { press(true); });
    connect(&button_, &QAbstractButton::released, this, [this] { press(false); });
}

void PressablePill::press(bool down)
{
    const double target = down ? 1.0 : 0.0;
    animation_.stop();
    // Read at each press, so a change of the setting applies at once.
    const bool still = KitStyle::reduceMotion(&button_);
    shrink_ = !still;
    if (still) {
        progress_ = target;
        button_.update();
        return;
    }
    // Starting from the current progress lets a quick release reverse from mid-press: released at
    // 0.5, it eases from 0.5 to 0 over 120 ms.
    animation_.setStartValue(progress_);
    animation_.setEndValue(target);
    animation_.start();
}

double PressablePill::scale() const
{
    // At full progress the scale is 1 − 0.03 × 1 = 0.97; with shrinking off it stays 1.
    return shrink_ ? 1.0 - (1.0 - kPressedScale) * progress_ : 1.0;
}

double PressablePill::opacity() const
{
    return 1.0 - (1.0 - kPressedOpacity) * progress_;
}

void PressablePill::apply(QPainter& painter, const QRectF& bounds) const
{
    const QPointF centre = bounds.center();
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);
    // Multiplies rather than replaces, so an opacity the caller already set is kept.
    painter.setOpacity(painter.opacity() * opacity());
}
