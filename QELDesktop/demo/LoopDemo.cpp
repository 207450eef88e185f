/*
 * Pure rules for the loop demo: which script moment to show, whether its clock runs, and how far
 * to scale the stage for the desktop framing.
 */
#include "demo/LoopDemo.h"

#include "demo/LoopSchedule.h"
#include "demo/LoopStage.h"

#include <algorithm>

namespace LoopDemo {

double moment(std::optional<double> at, bool reduceMotion, double sinceEpoch)
{
    if (at) return *at;
    if (reduceMotion) return LoopSchedule::finalMoment();
    return sinceEpoch;
}

bool runs(bool paused, std::optional<double> at, bool reduceMotion) { return !paused && !at && !reduceMotion; }

double desktopScale(std::optional<double> fitWidth, std::optional<double> fitHeight)
{
    if (!fitWidth || !fitHeight) return 1;
    // The rail's room comes off the height before dividing, so heights under kRailRoom give a
    // negative scale, which is clamped to 0.
    const double s = std::min({*fitWidth / LoopStage::kWidth, 1.0, (*fitHeight - kRailRoom) / LoopStage::kHeight});
    return std::max(s, 0.0);
}

} // namespace LoopDemo
