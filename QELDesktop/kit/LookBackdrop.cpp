/*
 * Fills its whole area with the palette's `bg`, resolved for the widget's place, and expands to
 * take all space offered.
 */
#include "kit/LookBackdrop.h"

#include "kit/KitStyle.h"

#include <QPainter>

LookBackdrop::LookBackdrop(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LookBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(Palette::Color::bg, this));
}
