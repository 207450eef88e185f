#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The one look of the program's floating cards: the card colour at 0.94
// over what lies behind when a compositor blends windows, else the plain
// card colour. There is no blur material here, so the surface is always the
// translucent-card or solid form, whatever the reduce-transparency setting.
namespace FloatingSurface {

constexpr double kRadius = 16;

// Whether a compositing manager runs on the widget's X screen; false away
// from X11.
bool compositorPresent();

void paint(QPainter& painter, const QRectF& rect, const QWidget* widget, bool translucent);

// The card's drop shadow, soft and a little below it, drawn only outside
// the card's shape, in the room left around it (at most `room` points).
// Only where a compositor blends the window over what lies behind: a
// shaped window has no margin to draw in.
void paintShadow(QPainter& painter, const QRectF& rect, double room);

} // namespace FloatingSurface
