#include "interventions/FloatingSurface.h"

#include "kit/KitStyle.h"
#include "kit/UnmanagedWindow.h"

#include <QPainter>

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

} // namespace FloatingSurface
