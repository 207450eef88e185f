/*
 * Draws a checkable button as a capsule track with a round knob, where `position_` runs from 0
 * (off) to 1 (on) and places the knob along the track. A press from the user goes through
 * `nextCheckState`, which flips the value and then slides the knob. A value set from code goes
 * through `checkStateSet` and jumps straight to its end. While a slide runs, each `valueChanged`
 * of the animation writes `position_` and repaints.
 */
#include "kit/KitSwitch.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <chrono>

using Palette::Color;

namespace {
constexpr auto kSlide = std::chrono::milliseconds(150);
constexpr int kWidth = 34;
constexpr int kHeight = 20;
constexpr double kKnobInset = 2;
} // namespace

KitSwitch::KitSwitch(QWidget* parent)
    : Hovering(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The animation takes whole milliseconds, so `kSlide` becomes 150.
    animation_.setDuration(static_cast<int>(kSlide.count()));
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toDouble();
        update();
    });
}

QSize KitSwitch::sizeHint() const
{
    return {kWidth, kHeight};
}

QColor KitSwitch::track() const
{
    // Disabled scales both tracks, so an off track drops from 0.35 to 0.35 × 0.4 = 0.14 opacity.
    const double opacity = isEnabled() ? 1.0 : 0.4;
    if (isChecked()) return KitStyle::color(Color::accent, this, opacity);
    return KitStyle::color(Color::text4, this, 0.35 * opacity);
}

void KitSwitch::checkStateSet()
{
    // Set by the caller: no slide, the switch simply shows the value.
    animation_.stop();
    position_ = isChecked() ? 1.0 : 0.0;
    update();
}

void KitSwitch::nextCheckState()
{
    setChecked(!isChecked());
    slide();
}

void KitSwitch::slide()
{
    const double target = isChecked() ? 1.0 : 0.0;
    if (KitStyle::reduceMotion(this)) {
        position_ = target;
        update();
        return;
    }
    animation_.stop();
    // The slide starts at the opposite end, not at `position_`, so a flip during a slide starts
    // again from the far edge.
    animation_.setStartValue(1.0 - target);
    animation_.setEndValue(target);
    animation_.start();
}

void KitSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset and one-point-smaller size put the antialiased edge on pixel centres,
    // and the track is centred in a taller widget; for example, at height 28 the top is (28 − 20)
    // / 2 + 0.5 = 4.5.
    const QRectF trackRect(0.5, (height() - kHeight) / 2.0 + 0.5, kWidth - 1, kHeight - 1);
    const QPainterPath shape = KitStyle::capsule(trackRect);
    painter.fillPath(shape, track());
    if (showsFocusRing()) {
        KitStyle::paintFocusRing(painter, KitStyle::capsule(trackRect.adjusted(-0.75, -0.75, 0.75, 0.75)),
                                 KitStyle::color(Color::accentInk, this, 0.9));
    }
    // With the track 33 × 19, the knob is 19 − 4 = 15 across and travels 33 − 4 − 15 = 14, so its
    // left edge moves from 2.5 (off) to 16.5 (on).
    const double knob = trackRect.height() - 2 * kKnobInset;
    const double travel = trackRect.width() - 2 * kKnobInset - knob;
    const QRectF knobRect(trackRect.left() + kKnobInset + travel * position_, trackRect.top() + kKnobInset, knob, knob);
    painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    painter.setBrush(QColor(Qt::white).toRgb());
    painter.drawEllipse(knobRect);
}
