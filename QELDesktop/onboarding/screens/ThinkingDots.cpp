/*
 * Paints three accent dots whose opacity follows a cosine of the phase from a looping 0-to-1
 * animation, each dot a third of a cycle behind the one before. The animation's valueChanged
 * stores the phase and asks for a repaint. showEvent starts the animation unless reduce motion is
 * on, and hideEvent stops it. Painting checks whether it is running to choose between the wave and
 * a flat opacity.
 */
#include "onboarding/screens/ThinkingDots.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr int kDots = 3;
constexpr double kDot = 5;
constexpr double kGap = 4;
constexpr int kCycleMs = 1200;
} // namespace

ThinkingDots::ThinkingDots(QWidget* parent)
    : QWidget(parent)
    , pulse_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("thinkingDots"));
    // Three dots of 5 with two gaps of 4 give a fixed 23 by 5 widget.
    setFixedSize(static_cast<int>(kDots * kDot + (kDots - 1) * kGap), static_cast<int>(kDot));
    pulse_->setStartValue(0.0);
    pulse_->setEndValue(1.0);
    pulse_->setDuration(kCycleMs);
    // A loop count of -1 repeats the 1200 ms cycle until it is stopped.
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toDouble();
        update();
    });
}

void ThinkingDots::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!KitStyle::reduceMotion(this)) pulse_->start();
}

void ThinkingDots::hideEvent(QHideEvent* event)
{
    pulse_->stop();
    QWidget::hideEvent(event);
}

void ThinkingDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // When stopped, whether hidden or under reduce motion, every dot sits at a flat 0.7 opacity,
    // whatever phase_ was left at.
    const bool still = pulse_->state() != QAbstractAnimation::Running;
    for (int i = 0; i < kDots; ++i) {
        // Each dot peaks a third of a cycle after the one before it.
        const double wave = 0.5 + 0.5 * std::cos(2 * M_PI * (phase_ - i / double(kDots)));
        // Opacity runs from 0.35 to 1.0. At phase 0 the first dot has wave 1 and full opacity; the
        // second has cos(-2π/3) = -0.5, so wave 0.25 and opacity about 0.51.
        painter.setBrush(KitStyle::color(Palette::Color::accent, this, still ? 0.7 : 0.35 + 0.65 * wave));
        painter.drawEllipse(QRectF(i * (kDot + kGap), 0, kDot, kDot));
    }
}
