/*
 * A coloured dot that, when live and motion is allowed, sends out a repeating halo that swells and
 * fades. The pulse animation runs only while the halo is shown and the widget is visible.
 * followPulse reconciles that on show, hide, live changes and look changes. Each animation step
 * repaints the dot.
 */
#include "flip_timer/StatusDot.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

StatusDot::StatusDot(QColor color, bool live, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , live_(live)
    , pulse_(new QVariantAnimation(this))
{
    // The halo reaches past the dot: the widget holds the whole swell so
    // nothing is cut, and callers centre it on their line.
    const int side = static_cast<int>(std::ceil(kDiameter * kHaloScale));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    pulse_->setStartValue(0.0);
    pulse_->setEndValue(1.0);
    pulse_->setDuration(kPulseMs);
    pulse_->setEasingCurve(QEasingCurve::OutCubic);
    // A loop count of -1 repeats the pulse until followPulse stops it.
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void StatusDot::setColor(QColor color)
{
    if (color_ == color) return;
    color_ = color;
    update();
}

void StatusDot::setLive(bool live)
{
    if (live_ == live) return;
    live_ = live;
    followPulse();
    update();
}

bool StatusDot::showsHalo() const { return live_ && !KitStyle::reduceMotion(this); }

bool StatusDot::pulsing() const { return pulse_->state() == QAbstractAnimation::Running; }

QSize StatusDot::sizeHint() const { return size(); }

void StatusDot::followPulse()
{
    // A hidden dot does not keep its animation ticking.
    const bool run = showsHalo() && isVisible();
    if (run && !pulsing()) pulse_->start();
    if (!run && pulsing()) pulse_->stop();
}

void StatusDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followPulse();
}

void StatusDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    followPulse();
}

bool StatusDot::event(QEvent* event)
{
    // The desktop's reduce-motion setting comes down with the look.
    if (event->type() == KitStyle::lookChangedEvent()) followPulse();
    return QWidget::event(event);
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    if (showsHalo() && pulsing()) {
        const double t = pulse_->currentValue().toDouble();
        // At t = 0 the halo is the dot's own radius at kHaloOpacity; by t = 1 it reaches
        // kHaloScale times that radius at zero alpha.
        const double radius = kDiameter / 2 * (1.0 + (kHaloScale - 1.0) * t);
        QColor halo = color_;
        halo.setAlphaF(static_cast<float>(kHaloOpacity * (1.0 - t)));
        painter.setBrush(halo);
        painter.drawEllipse(centre, radius, radius);
    }
    // The dot is painted last, so it sits on top of its halo.
    painter.setBrush(color_);
    painter.drawEllipse(centre, kDiameter / 2, kDiameter / 2);
}
