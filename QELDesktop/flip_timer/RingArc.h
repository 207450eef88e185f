#pragma once

#include "platform/ScreenRect.h"

// The geometry of a progress ring, as values: the circle the stroke runs
// on and the arc drawn of it. Angles are degrees counter-clockwise from
// three o'clock, so the arc starts at twelve and a negative sweep runs
// clockwise. Pure.
namespace RingArc {

struct Arc {
    ScreenRect circle; // in the ring's frame, y down
    double startDegrees = 90;
    double sweepDegrees = 0;

    bool operator==(const Arc&) const = default;
};

// 0 until the ring has grown in; else `value` clamped to 0…1, and 0 for
// a value that is not a number.
double drawnFraction(double value, bool grown);

// The stroke runs inside a `size` × `size` frame, its whole width in view.
Arc arc(double size, double lineWidth, double fraction);

} // namespace RingArc
