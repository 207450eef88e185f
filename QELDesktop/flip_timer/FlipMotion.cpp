/*
 * Computes the shape of a flip. Bezier curves are solved by bisection on x, the lower flap's angle
 * runs fall, bounce and settle, and a perspective matrix turns half a card. faces() combines these
 * with the timing constants into what a card draws at a given phase.
 */
#include "flip_timer/FlipMotion.h"

#include <cmath>
#include <numbers>

namespace FlipMotion {

namespace {

constexpr Bezier kLiftFall{0.45, 0, 0.85, 0.5};
constexpr Bezier kLiftBounce{0.2, 0.7, 0.4, 1};
constexpr Bezier kLiftSettle{0.6, 0, 0.8, 0.5};

double flipMotionCubic(double s, double a, double b)
{
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
}

double flipMotionRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

double Bezier::y(double x) const
{
    if (std::isnan(x) || x <= 0) return 0;
    if (x >= 1) return 1;
    double lo = 0, hi = 1, s = 0.5;
    // For control x values within 0…1, x(s) rises with s, so forty halvings narrow s to where x(s)
    // meets x; y is then read at that same s.
    for (int step = 0; step < 40; ++step) {
        s = (lo + hi) / 2;
        if (x > flipMotionCubic(s, x1, x2)) lo = s;
        else hi = s;
    }
    return flipMotionCubic(s, y1, y2);
}

double clamp01(double v)
{
    if (std::isnan(v) || v < 0) return 0;
    return v > 1 ? 1 : v;
}

double bottomLift(double ms)
{
    // Time is normalised over the 660 ms after the top flap's 380 ms fall, so x reaches 1 at 1040
    // ms; the fall takes the first 60%, the bounce the next 18%, and the settle the rest. At 776
    // ms, x is 0.6 and the angle is 0.
    double x = (ms - kTopFallMs) / 660.0;
    if (std::isnan(x) || x < 0) return 90;
    if (x < 0.6) return 90 - 90 * kLiftFall.y(x / 0.6);
    if (x < 0.78) return 9 * kLiftBounce.y((x - 0.6) / 0.18);
    if (x > 1) x = 1;
    return 9 - 9 * kLiftSettle.y((x - 0.78) / 0.22);
}

Matrix flapMatrix(double degrees, double w, double unit, bool upper)
{
    const double theta = flipMotionRadians(degrees);
    const double d = 5 * unit;
    const double ax = w / 2;
    const double ay = upper ? unit / 2 : 0;
    const double s = upper ? std::sin(theta) : -std::sin(theta);
    const double c = std::cos(theta);
    // The third row makes every point on the hinge line y = ay map to itself with weight 1, so the
    // hinge edge stays put while the rest foreshortens by s/d.
    const double D = 1 - ay * s / d;
    return {{{1, 0, 0}, {ax * s / d, c + ay * s / d, s / d}, {ax * (D - 1), ay * (D - c), D}}};
}

std::array<double, 2> apply(const Matrix& m, double x, double y)
{
    const double X = x * m[0][0] + y * m[1][0] + m[2][0];
    const double Y = x * m[0][1] + y * m[1][1] + m[2][1];
    const double W = x * m[0][2] + y * m[1][2] + m[2][2];
    return {X / W, Y / W};
}

Faces faces(std::optional<double> phaseMs, bool reduceMotion)
{
    Faces f;
    if (!phaseMs) return f;
    const double phase = *phaseMs;
    if (reduceMotion) {
        // Past the 450 ms cross-fade the card is still again.
        if (phase >= kCrossFadeMs) return f;
        f.kind = Faces::Kind::crossFade;
        f.crossFade = kCrossFade.y(clamp01(phase / kCrossFadeMs));
        return f;
    }
    if (phase >= kFlipMs) return f;
    f.kind = Faces::Kind::flipping;
    const bool started = phase >= 0;
    if (started) {
        const double fall = clamp01(phase / kTopFallMs);
        f.topAngle = 90 * kTopFall.y(fall);
        f.bottomAngle = bottomLift(phase);
        f.oldLowerShade = 0.4 * kDarken.y(fall);
        f.topShade = 0.55 * kDarken.y(fall);
        f.bottomShade = 0.45 * (1 - kLighten.y(clamp01((phase - kTopFallMs) / 396.0)));
    } else {
        f.bottomShade = 0.45;
    }
    f.drawTop = f.topAngle < kEdgeOnDegrees;
    f.drawBottom = f.bottomAngle < kEdgeOnDegrees;
    return f;
}

} // namespace FlipMotion
