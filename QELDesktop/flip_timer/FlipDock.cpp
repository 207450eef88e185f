/*
 * Centres a moment card on the shelf, 8 points past it, then clamps it 8 points inside the area;
 * the upper bound wins.
 */
#include "flip_timer/FlipDock.h"

#include <algorithm>

namespace FlipDock {

ScreenPoint momentOrigin(const ScreenRect& shelf, double width, double height, const ScreenRect& area)
{
    constexpr double kMargin = 8;
    double x = shelf.midX() - width / 2;
    double y = shelf.y - kMargin - height;
    x = std::min(std::max(x, area.x + kMargin), area.maxX() - width - kMargin);
    y = std::min(std::max(y, area.y + kMargin), area.maxY() - height - kMargin);
    return {x, y};
}

} // namespace FlipDock
