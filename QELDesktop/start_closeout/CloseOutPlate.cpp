/*
 * Paints a rounded plate whose palette colours resolve at paint time; `setColors` only stores new
 * colours and asks for a repaint.
 */
#include "start_closeout/CloseOutPlate.h"

#include "kit/KitStyle.h"

#include <QPainter>

CloseOutPlate::CloseOutPlate(double radius, Palette::Color fill, Palette::Color stroke, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), stroke_(stroke)
{
}

void CloseOutPlate::setColors(Palette::Color fill, Palette::Color stroke)
{
    fill_ = fill;
    stroke_ = stroke;
    update();
}

void CloseOutPlate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel outline lands on whole pixels instead of being
    // clipped at the edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(box, radius_);
    painter.fillPath(shape, KitStyle::color(fill_, this));
    painter.setPen(QPen(KitStyle::color(stroke_, this), 1));
    painter.drawPath(shape);
}
