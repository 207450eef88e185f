/*
 * Paints a circle `size_` across, filled with the accent, with `text_` centred on it in the
 * on-accent colour. The text uses the bold system face at 11 points times the widget's text-size
 * factor. The widget is fixed to the circle's size rounded up.
 */
#include "kit/Monogram.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr double kTextSize = 11;
}

Monogram::Monogram(const QString& text, double size, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , size_(size)
{
    // Rounding up lets a fractional circle fit; for example, a size of 28.5 gives a 29 × 29
    // widget.
    const int side = static_cast<int>(std::ceil(size_));
    setFixedSize(side, side);
    setAccessibleName(QString()); // decorative: the surrounding view names the person
}

QSize Monogram::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void Monogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, size_, size_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitStyle::color(Palette::Color::accent, this));
    painter.drawEllipse(circle);
    // The text size follows only the text-size factor, not the circle, so large initials can
    // overflow a small circle.
    painter.setFont(KitStyle::systemFont(kTextSize, Type::Weight::bold, this));
    painter.setPen(KitStyle::color(Palette::Color::onAccent, this));
    painter.drawText(circle, Qt::AlignCenter, text_);
}
