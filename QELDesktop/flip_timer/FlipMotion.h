#pragma once

#include <array>
#include <optional>

// The arithmetic of one split-flap card's flip: the timing curves, the
// lower flap's bounce, the perspective matrix of a turning flap and which
// faces a phase draws. Pure; phases are milliseconds since the card's own
// flip began (negative while its turn has not come).
namespace FlipMotion {

// A cubic timing curve from (0, 0) to (1, 1).
struct Bezier {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    // 0 at or below 0 (and for NaN), 1 at or above 1; otherwise found by
    // forty bisection steps on x.
    double y(double x) const;
};

inline constexpr Bezier kTopFall{0.55, 0.02, 0.95, 0.4};
inline constexpr Bezier kDarken{0.42, 0, 1, 1};
inline constexpr Bezier kLighten{0, 0, 0.58, 1};
inline constexpr Bezier kCrossFade{0, 0, 0.58, 1};

inline constexpr double kTopFallMs = 380;
inline constexpr double kFlipMs = 1040;
inline constexpr double kCrossFadeMs = 450;
inline constexpr double kStaggerMs = 90;
// From here on a flap is edge-on and not drawn.
inline constexpr double kEdgeOnDegrees = 89.5;

// A quotient clamped into 0…1, NaN counting as 0.
double clamp01(double v);

// The lower flap's angle in degrees: 90 until 380 ms, falling to 0 by
// 776 ms, bouncing to 9 by 894.8 ms, settling at 0 at 1040 ms.
double bottomLift(double ms);

// Row-vector 3×3 projective matrix that turns a half of width `w` about its
// hinge by `degrees` with the eye 5·unit away; `upper` hinges on the bottom
// edge, the lower flap on its top edge.
using Matrix = std::array<std::array<double, 3>, 3>;
Matrix flapMatrix(double degrees, double w, double unit, bool upper);
// A point (x, y) through the matrix.
std::array<double, 2> apply(const Matrix& m, double x, double y);

// What a card draws at a phase.
struct Faces {
    enum class Kind { still, crossFade, flipping };
    Kind kind = Kind::still;
    double crossFade = 1;     // the new face's opacity while cross-fading
    double topAngle = 0;      // the falling upper flap (old)
    double bottomAngle = 90;  // the rising lower flap (new)
    double oldLowerShade = 0; // veil over the old lower half it covers
    double topShade = 0;      // veil over the falling flap
    double bottomShade = 0;   // veil over the rising flap
    bool drawTop = true;
    bool drawBottom = false;

    bool operator==(const Faces&) const = default;
};
Faces faces(std::optional<double> phaseMs, bool reduceMotion);

} // namespace FlipMotion
