/*
 * Draws a ring and eases the fraction it shows. value_ is the target and drawn_ is what paint
 * uses, moved by the animation. The first show starts the grow-in from 0 after the entrance delay.
 * Before that, setValue only records the value; afterwards it eases from whatever is drawn now.
 */
#include "flip_timer/ProgressRing.h"

#include "flip_timer/RingArc.h"
#include "kit/KitStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

ProgressRing::ProgressRing(double value, Tone tint, Tone track, double size, double lineWidth, double entranceDelay, QWidget* label,
                           QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , tint_(tint)
    , track_(track)
    , lineWidth_(lineWidth)
    , entranceDelay_(entranceDelay)
    , ease_(new QVariantAnimation(this))
{
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    ease_->setDuration(kGrowMs);
    ease_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the fraction and repaints.
    connect(ease_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        drawn_ = v.toDouble();
        update();
    });
    if (label) {
        auto* centre = new QVBoxLayout(this);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(label, 0, Qt::AlignCenter);
    }
}

void ProgressRing::setValue(double value)
{
    // NaN never compares equal, so two NaNs are matched by hand and no pointless ease restarts.
    if (value_ == value || (std::isnan(value_) && std::isnan(value))) return;
    value_ = value;
    // Before the first show the value is only stored; showEvent picks it up.
    if (grown_) easeTo(RingArc::drawnFraction(value_, true), 0);
}

void ProgressRing::setTones(Tone tint, Tone track)
{
    tint_ = tint;
    track_ = track;
    update();
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // grown_ is set once, so hiding and showing again does not replay the grow-in.
    if (grown_) return;
    grown_ = true;
    easeTo(RingArc::drawnFraction(value_, true), static_cast<int>(entranceDelay_ * 1000));
}

void ProgressRing::easeTo(double target, int delayMs)
{
    // Stops the current ease and starts the new one from the fraction drawn now, so the arc never
    // jumps back.
    ease_->stop();
    if (KitStyle::reduceMotion(this)) {
        drawn_ = target;
        update();
        return;
    }
    ease_->setStartValue(drawn_);
    ease_->setEndValue(target);
    if (delayMs <= 0) {
        ease_->start();
        return;
    }
    // The entrance waits; a value set meanwhile restarts the ease from here.
    QTimer::singleShot(delayMs, ease_, [ease = ease_] {
        // A setValue during the delay starts the ease at once, and this late start then leaves it
        // running; ease_ as the timer's context drops the shot if the animation is gone.
        if (ease->state() != QAbstractAnimation::Running) ease->start();
    });
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the width is used, which the fixed square size makes the same as the height.
    const auto arc = RingArc::arc(width(), lineWidth_, drawn_);
    const QRectF circle(arc.circle.x, arc.circle.y, arc.circle.width, arc.circle.height);
    QPen pen(KitStyle::color(track_.color, this, track_.opacity), lineWidth_, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    // With nothing to sweep, only the track is drawn.
    if (arc.sweepDegrees == 0) return;
    pen.setColor(KitStyle::color(tint_.color, this, tint_.opacity));
    painter.setPen(pen);
    QPainterPath path;
    // arcMoveTo puts the path at the arc's start, so no line is drawn in from the path's origin.
    path.arcMoveTo(circle, arc.startDegrees);
    path.arcTo(circle, arc.startDegrees, arc.sweepDegrees);
    painter.drawPath(path);
}
