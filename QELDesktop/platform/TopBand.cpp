/*
 * Finds the reserved band at the top of a screen from panel struts: honoured filters them, and of
 * takes the deepest one.
 */
#include "platform/TopBand.h"

#include <algorithm>

namespace TopBands {

TopBand of(const ScreenRect& screen, const std::vector<TopStrut>& struts)
{
    const double mid = screen.midX();
    const TopStrut* best = nullptr;
    for (const auto& strut : struts) {
        if (strut.top <= screen.y || strut.startX > mid || strut.endX < mid) continue;
        if (!best || strut.top > best->top) best = &strut;
    }
    if (!best) return {screen.y, kBareHeight, screen.x, screen.maxX(), false};
    // endX is inclusive, hence the +1: a strut ending at 1919 on a 1920-wide screen at x 0 gives a
    // band ending at 1920.
    return {screen.y, std::min(best->top - screen.y, screen.height), std::max(best->startX, screen.x),
            std::min(best->endX + 1, screen.maxX()), true};
}

std::vector<TopStrut> honoured(const std::vector<TopStrut>& struts, const std::optional<ScreenRect>& workArea, double rootWidth)
{
    std::vector<TopStrut> out;
    for (const auto& strut : struts) {
        if (strut.top <= 0 || strut.endX < strut.startX) continue;
        const bool wholeWidth = strut.startX <= 0 && strut.endX + 1 >= rootWidth;
        // A whole-width strut is dropped when the work area begins above its top extent.
        if (workArea && wholeWidth && workArea->y < strut.top) continue;
        out.push_back(strut);
    }
    return out;
}

} // namespace TopBands
