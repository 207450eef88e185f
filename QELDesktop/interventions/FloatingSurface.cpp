/*
 * Paints the floating card's background and its shadow built from rings, both shaped with the
 * shared kRadius corners. It also passes the compositor check through to UnmanagedWindow.
 */
#include "interventions/FloatingSurface.h"

#include "kit/KitStyle.h"
#include "kit/UnmanagedWindow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace FloatingSurface {

bool compositorPresent()
{
    return UnmanagedWindow::compositorPresent();
}

void paint(QPainter& painter, const QRectF& rect, const QWidget* widget, bool translucent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (translucent) {
        painter.fillPath(KitStyle::continuousRect(rect, kRadius), KitStyle::color(Palette::Color::card, widget, 0.94));
    } else {
        painter.fillRect(rect, KitStyle::color(Palette::Color::card, widget)); // the solid form ignores the shape
    }
    painter.restore();
}

void paintShadow(QPainter& painter, const QRectF& rect, double room)
{
    constexpr double kShadowDrop = 4; // the light comes from above
    constexpr double kShadowPeak = 0.16; // black at the card's edge
    const QPainterPath card = KitStyle::continuousRect(rect, kRadius);
    QPainterPath outside;
    outside.addRect(rect.adjusted(-room, -room, room, room));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipped to the area outside the card's shape, so no ring darkens the translucent card above
    // it.
    painter.setClipPath(outside.subtracted(card));
    painter.setPen(Qt::NoPen);
    // Rings growing outwards, each fainter: a blur without a blur pass.
    const int rings = std::max(1, static_cast<int>(std::floor(room - kShadowDrop)));
    // Drawn from the outermost ring inwards. The rings overlap, so their alpha adds up and is
    // darkest near the card.
    for (int i = rings; i >= 1; --i) {
        const double fall = 1.0 - double(i) / double(rings + 1);
        // Each ring grows by i on the sides. Its top moves up by i − 4 and its bottom down by i +
        // 2, so the shadow sits lower than the card.
        const QRectF ring = rect.adjusted(-i, -i + kShadowDrop, i, i + kShadowDrop * 0.5);
        // Alpha is 255 × 0.16 × fall² / rings × 3. With 16 rings, the innermost ring has fall
        // 16/17 and alpha about 6.8, rounded to 7, and the outermost has fall 1/17 and alpha 0.
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(std::lround(255 * kShadowPeak * fall * fall / rings * 3))));
        painter.drawPath(KitStyle::continuousRect(ring, kRadius + i));
    }
    painter.restore();
}

} // namespace FloatingSurface
