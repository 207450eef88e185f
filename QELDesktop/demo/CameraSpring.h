#pragma once

#include "demo/CameraFrame.h"

// Carries the close-up's camera to each new frame with a damped spring
// (response 0.55 s, damping fraction 0.86), stepped by the demo's own
// clock rather than a timer of its own. Pure.
class CameraSpring {
public:
    static constexpr double kResponse = 0.55;
    static constexpr double kDamping = 0.86;

    // Jumps to `frame` with no motion left.
    void settle(CameraFrame frame);
    void setTarget(CameraFrame frame) { target_ = frame; }
    // Advances by `seconds` (a long pause is taken in small steps).
    void step(double seconds);
    CameraFrame current() const { return current_; }
    CameraFrame target() const { return target_; }
    bool atRest() const;

private:
    CameraFrame current_;
    CameraFrame target_;
    CameraFrame velocity_{0, 0, 0};
};
