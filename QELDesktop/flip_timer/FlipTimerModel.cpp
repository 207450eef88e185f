/*
 * Sets both flip fields together and notifies once, only when either changed.
 */
#include "flip_timer/FlipTimerModel.h"

void FlipTimerModel::setFlip(std::optional<Cards> previous, std::optional<WallTime> start)
{
    if (previous_ == previous && flipStart_ == start) return;
    previous_ = std::move(previous);
    flipStart_ = start;
    changed_.notify();
}
