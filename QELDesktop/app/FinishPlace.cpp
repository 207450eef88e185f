/*
 * Places the card under the anchor. Visible {0,0,1440,900}, top 800, midX 100, card 320 × 200
 * gives {12, 600, 320, 200}.
 */
#include "app/FinishPlace.h"

#include <algorithm>

FinishPlace::Rect FinishPlace::frame(double width, double height, const Anchor& anchor)
{
    const Rect& v = anchor.visible;
    double y = std::min(v.maxY(), anchor.top) - height;
    if (height <= v.height - 24) y = std::max(y, v.y + 12);
    double x = anchor.midX - width / 2;
    x = std::min(x, v.maxX() - 12 - width);
    x = std::max(x, v.x + 12);
    return {x, y, width, height};
}
