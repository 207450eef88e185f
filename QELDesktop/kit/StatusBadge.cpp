/*
 * Draws a fixed-size badge: a soft plate of the colour at 13 percent opacity, a 7-point dot, and
 * the label in that colour. set() stores both values, updates the accessible name, and asks for a
 * new size and a repaint.
 */
#include "kit/StatusBadge.h"

#include "kit/KitStyle.h"

#include <QPainter>

namespace {
constexpr int kDot = 7;
constexpr int kGap = 6;
constexpr int kPadX = 8;
constexpr int kPadY = 4;
constexpr double kRadius = 4;
} // namespace

StatusBadge::StatusBadge(const QString& label, Palette::Color color, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    set(label, color);
}

void StatusBadge::set(const QString& label, Palette::Color color)
{
    label_ = label;
    color_ = color;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::font(Type::Role::micro, this));
    const int textWidth = metrics.horizontalAdvance(label_);
    // Width is both side paddings, the dot, the gap and the text, so a 40-wide label gives
    // 16+7+6+40 = 69. Height is the taller of text and dot, plus 8.
    return {2 * kPadX + kDot + kGap + textWidth, 2 * kPadY + std::max(metrics.height(), kDot)};
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = KitStyle::color(color_, this);
    painter.fillPath(KitStyle::continuousRect(QRectF(rect()), kRadius), KitStyle::color(color_, this, 0.13));
    const QRectF dot(kPadX, (height() - kDot) / 2.0, kDot, kDot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(dot);
    painter.setFont(KitStyle::font(Type::Role::micro, this));
    painter.setPen(ink);
    painter.drawText(QRectF(dot.right() + kGap, 0, width() - dot.right() - kGap - kPadX, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label_);
}
