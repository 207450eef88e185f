/*
 * Maps a moment of the loop to its lit beat and how far through that beat it is. The beat comes
 * from the schedule's phase at t. The fraction comes from where the schedule's steps for that beat
 * start and how long they last in total.
 */
#include "demo/LoopBeats.h"

#include "demo/LoopSchedule.h"

#include <algorithm>

namespace LoopBeats {

Progress progress(double t, bool reduceMotion)
{
    const int beat = LoopPhases::beat(LoopSchedule::phase(t));
    if (reduceMotion) return {beat, 1};
    double start = -1;
    double length = 0;
    for (const auto& step : LoopSchedule::steps) {
        if (LoopPhases::beat(step.phase) != beat) continue;
        // The first step of the beat gives its start, and all of its steps' lengths are added up;
        // t is measured through LoopSchedule::fold against that span.
        if (start < 0) start = LoopSchedule::start(step.phase);
        length += step.seconds;
    }
    // A beat with no step, or with zero length, reads as 0.
    if (start < 0 || length <= 0) return {beat, 0};
    return {beat, std::clamp((LoopSchedule::fold(t) - start) / length, 0.0, 1.0)};
}

} // namespace LoopBeats
