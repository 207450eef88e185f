/*
 * Size 46 with a 5-point stroke gives a circle inset by 2.5 and 41 across; fraction 0.5 sweeps
 * -180, clockwise from twelve.
 */
#include "flip_timer/RingArc.h"

#include <algorithm>
#include <cmath>

namespace RingArc {

double drawnFraction(double value, bool grown)
{
    if (!grown || std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}

Arc arc(double size, double lineWidth, double fraction)
{
    const double inset = lineWidth / 2;
    const double side = std::max(size - lineWidth, 0.0);
    return {{inset, inset, side, side}, 90, -360 * std::clamp(fraction, 0.0, 1.0)};
}

} // namespace RingArc
