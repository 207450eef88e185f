/*
 * Turns a three-quarter arc by the animation's value, which runs 0 to 360 over one second without
 * end and repaints on each step.
 */
#include "start_closeout/CloseOutSpinner.h"

#include "kit/KitStyle.h"

#include <QPainter>

CloseOutSpinner::CloseOutSpinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(14, 14);
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(1000);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
}

void CloseOutSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starts only with reduce motion off; otherwise the arc stays drawn at angle 0.
    if (!KitStyle::reduceMotion(this)) turn_.start();
}

void CloseOutSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(KitStyle::color(Palette::Color::text3, this), 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt arc angles are sixteenths of a degree, counterclockwise, so the negated start turns the
    // arc clockwise.
    painter.drawArc(box, static_cast<int>(-angle_ * 16), 270 * 16);
}
