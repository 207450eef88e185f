#pragma once

#include "visuals/LiveBg.h"

// A value easing from `from` to `to` over `duration` seconds with a cubic
// ease in and out; times are seconds on one monotonic clock.
struct Ramp {
    double from = 0;
    double to = 0;
    double startedAt = -1e9;
    double duration = 0;

    double value(double now) const;
    // A new target continues from where the value stands; the same target
    // leaves a running ease alone.
    void retarget(double target, double now);
};

// One frame's values of the field.
struct FieldTick {
    double t = 0;
    double energy = 1.0;
    double colorMul = 1.0;
    bool operator==(const FieldTick&) const = default;
};

// The ambient field's own time: it moves by one unit every 9 s at full
// energy, runs backward while rising, turns over smoothly when the
// direction changes, and after a stall moves on by one capped step.
class FieldClock {
public:
    static constexpr double kMaxStep = 0.064;

    // Ramps settled at the targets of `bg`.
    explicit FieldClock(const LiveBg& bg);

    void advance(double now);
    void retarget(const LiveBg& bg, double now);
    double t() const { return t_; }
    double energyNow(double now) const { return energy_.value(now); }
    double colorMulNow(double now) const { return colorMul_.value(now); }
    double dirNow(double now) const { return dir_.value(now); }
    FieldTick tickAt(double now) const { return {t_, energyNow(now), colorMulNow(now)}; }

    static double dirTarget(const LiveBg& bg) { return bg.rising ? -1 : 1; }
    static double energyTarget(const LiveBg& bg) { return bg.intensity == LiveBgIntensity::muted ? 0.42 : 1.0; }
    static double colorMulTarget(const LiveBg& bg) { return bg.colored ? 1.7 : 1.0; }

private:
    double t_ = 0;
    bool started_ = false;
    double last_ = 0;
    Ramp dir_;
    Ramp energy_;
    Ramp colorMul_;
};
