#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"

#include <functional>

// A progress from 0 to 1 over a duration on a timing curve, stepped on the
// main queue sixty times a second, for the kit's small motions (a fade, a
// slide). Each step hands the eased value to `step`, ending on exactly 1.
// `start` begins again from 0; `finish` jumps to the end at once (the
// reduce-motion road). The step timer is a member: it ends with the tween,
// so `step` may capture its owner. Main thread.
class Tween {
public:
    enum class Curve { easeOut, easeInOut };
    static constexpr Seconds kFrame{1.0 / 60};

    // The curve's value at `t` of the way (clamped to 0…1): the standard
    // cubic timing curves, ease-out (0, 0, 0.58, 1) and ease-in-out
    // (0.42, 0, 0.58, 1).
    static double eased(Curve curve, double t);

    Tween(MainQueue& queue, Seconds duration, Curve curve, std::function<void(double)> step);
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    void start();
    void finish();
    bool running() const { return timer_.pending(); }
    // The eased value now: 1 when not running.
    double value() const;

private:
    void tick();

    MainQueue& queue_;
    Seconds duration_;
    Curve curve_;
    std::function<void(double)> step_;
    Seconds elapsed_{0};
    TimerHandle timer_;
};
