/*
 * Implements eased ramps and a clock that integrates the field's speed. Each ramp blends from the
 * value it had when its target changed to the new target. advance adds elapsed time, scaled by
 * energy and direction, to t.
 */
#include "visuals/FieldClock.h"

#include <algorithm>
#include <cmath>

double Ramp::value(double now) const
{
    if (!(duration > 0)) return to;
    const double p = (now - startedAt) / duration;
    double e = 0;
    if (std::isnan(p) || p < 0) e = 0;
    else if (p >= 1) e = 1;
    else if (p < 0.5) e = 4 * p * p * p;
    else e = 1 - 0.5 * std::pow(2 - 2 * p, 3);
    return from + (to - from) * e;
}

void Ramp::retarget(double target, double now)
{
    if (target == to) return;
    from = duration > 0 ? value(now) : to;
    to = target;
    startedAt = now;
}

namespace {
constexpr double kFieldSettled = -1e9;
}

FieldClock::FieldClock(const LiveBg& bg)
    : dir_{dirTarget(bg), dirTarget(bg), kFieldSettled, 0.9}
    , energy_{energyTarget(bg), energyTarget(bg), kFieldSettled, 0.6}
    , colorMul_{colorMulTarget(bg), colorMulTarget(bg), kFieldSettled, 0.5}
{
}

void FieldClock::advance(double now)
{
    if (!started_) {
        started_ = true;
        last_ = now;
        return;
    }
    // Elapsed time is clamped to 0 … kMaxStep before dividing by 9, so a long stall moves t by at
    // most 0.064 / 9; energy 0.42 slows this to 0.768 of full speed.
    double step = std::min(std::max(now - last_, 0.0), kMaxStep) / 9;
    step *= 0.6 + 0.4 * energy_.value(now);
    t_ += dir_.value(now) * step;
    last_ = now;
}

void FieldClock::retarget(const LiveBg& bg, double now)
{
    dir_.retarget(dirTarget(bg), now);
    energy_.retarget(energyTarget(bg), now);
    colorMul_.retarget(colorMulTarget(bg), now);
}
