#include "app/DoubleTapDetector.h"

namespace {

// Times are differences of doubles: a press of 0.3 s may come out a hair
// longer, and must still count as exactly 0.3 s.
constexpr double kRounding = 1e-9;

} // namespace

bool DoubleTapDetector::flags(bool modifierDown, bool otherModifiers, double t)
{
    if (otherModifiers) {
        reset();
        return false;
    }
    if (modifierDown) {
        if (!downAt) downAt = t;
        return false;
    }
    if (!downAt) return false; // a release with no press seen
    const double held = t - *downAt;
    downAt.reset();
    if (held > maxHoldSeconds + kRounding) {
        lastTapAt.reset();
        return false;
    }
    if (lastTapAt && t - *lastTapAt <= maxGapSeconds + kRounding) {
        lastTapAt.reset();
        return true;
    }
    lastTapAt = t;
    return false;
}
