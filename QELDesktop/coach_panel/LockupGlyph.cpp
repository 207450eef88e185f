/*
 * Paints a square glyph whose side is the given height. It strokes an open ring at 11% of the side
 * with round caps and draws a line from the centre out towards the gap.
 */
#include "coach_panel/LockupGlyph.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <QPainterPath>

LockupGlyph::LockupGlyph(int height, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lockupGlyph"));
    setAccessibleName(QStringLiteral("Zelkor"));
    setFixedSize(height, height);
}

void LockupGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = height();
    const double stroke = side * 0.11;
    painter.setPen(QPen(KitStyle::color(Palette::Color::text, this), stroke, Qt::SolidLine, Qt::RoundCap));
    // Inset by a full stroke, so the pen, which is centred on the path, stays inside the widget.
    const QRectF ring(stroke, stroke, side - 2 * stroke, side - 2 * stroke);
    painter.drawArc(ring, 30 * 16, 300 * 16); // open towards the upper right
    // Example: side 20 gives a stroke of 2.2 and a line from (10, 10) to (17.8, 2.2), out through
    // the ring's gap.
    painter.drawLine(QPointF(side / 2, side / 2), QPointF(side - stroke, stroke));
}
