/*
 * Computes the main window's first content size by clamping width and height targets to the
 * screen.
 */
#include "app/Measure.h"

#include <algorithm>

namespace Measure {

// For a 1920×1080 screen: width min(1536,1200)=1200, height min(900,928.8,800)=800; both caps
// leave 1200×800.
Size defaultContentSize(Size visible)
{
    const double targetWidth = std::max(std::min(0.8 * visible.width, 1200.0), 900.0);
    const double targetHeight = std::max(std::min({0.75 * targetWidth, 0.86 * visible.height, 800.0}), 620.0);
    return {std::min(std::max(visible.width - 60, 480.0), targetWidth), std::min(std::max(visible.height - 40, 360.0), targetHeight)};
}

} // namespace Measure
