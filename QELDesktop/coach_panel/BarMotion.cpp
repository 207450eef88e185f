/*
 * Works out the coach card's motion as pure functions of elapsed time: a damped spring for the
 * surface folding and unfolding, cubic ease-outs for the content's fade, and an eased triangle
 * wave for the listening line. `frame` combines the spring and the fades for one showing or
 * hiding, and once both are done it pins the exact end values. `breath` is separate and only
 * depends on how long the line has been up.
 */
#include "coach_panel/BarMotion.h"

#include <algorithm>
#include <cmath>

namespace BarMotion {

namespace {

constexpr double kBarMotionPi = 3.14159265358979323846;

double barMotionEaseOut(double t)
{
    // Cubic ease-out; the clamp makes any time before the start give 0 and any time past the end
    // give 1. For example, t = 0.5 gives u = 0.5 and a value of 0.875.
    const double u = 1 - std::clamp(t, 0.0, 1.0);
    return 1 - u * u * u;
}

double barMotionEaseInOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Quadratic ease-in-out, symmetric about the midpoint: t = 0.25 gives 0.125, and t = 0.75
    // gives 1 - 0.5² / 2 = 0.875.
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

// Fraction of a timed ease that has run `elapsed` after a `delay`.
double barEase(Seconds elapsed, Seconds delay, Seconds duration)
{
    // A zero or negative duration finishes at once. An elapsed time still inside the delay gives a
    // negative fraction, which the ease clamps to 0.
    if (duration.count() <= 0) return 1;
    return barMotionEaseOut((elapsed - delay).count() / duration.count());
}

} // namespace

double springValue(const Spring& spring, Seconds elapsed)
{
    const double t = elapsed.count();
    // A spring that has not started yet is at 0; the fold passes a time shifted by its delay, so
    // it can be negative here.
    if (t <= 0) return 0;
    // Unit mass: stiffness from the response, damping from its fraction.
    const double omega = 2 * kBarMotionPi / spring.response;
    // Damping is held below 1 so the square root stays positive and the underdamped formula below
    // applies.
    const double zeta = std::clamp(spring.damping, 0.0, 0.999);
    const double decay = zeta * omega;
    const double ringing = omega * std::sqrt(1 - zeta * zeta);
    // Underdamped step response with value 0 and zero slope at t = 0, rising past 1 and ringing
    // down toward it.
    return 1 - std::exp(-decay * t) * (std::cos(ringing * t) + decay / ringing * std::sin(ringing * t));
}

Seconds springSettles(const Spring& spring)
{
    const double omega = 2 * kBarMotionPi / spring.response;
    const double zeta = std::clamp(spring.damping, 0.0, 0.999);
    // The envelope of the swing falls under a thousandth.
    const double envelope = 1 / std::sqrt(1 - zeta * zeta);
    // Solves exp(-decay·t) / sqrt(1 - zeta²) = 0.001 for t. For kUnfold, omega ≈ 18.48 and decay ≈
    // 15.89, so the envelope is ≈ 1.96 and t ≈ ln(1960) / 15.89 ≈ 0.48 s.
    return Seconds{std::log(envelope / 0.001) / (zeta * omega)};
}

Frame frame(bool shown, Seconds elapsed, bool reduceMotion)
{
    Frame f;
    if (reduceMotion) {
        // Under reduce motion only the 0.2 s fade runs, in either direction.
        const double fade = barEase(elapsed, Seconds{0}, kReducedFade);
        f.unfolded = 1; // no fold and no slide: the card only fades
        f.offset = 0;
        f.opacity = shown ? fade : 1 - fade;
        f.settled = elapsed >= kReducedFade;
        return f;
    }
    if (shown) {
        const double s = springValue(kUnfold, elapsed);
        f.unfolded = s;
        f.offset = kHiddenOffset * (1 - s);
        f.opacity = barEase(elapsed, kContentShowDelay, kContentShow);
        // The card is settled when the later of the two finishes. For unfolding that is max(≈0.48
        // s spring, 0.14 + 0.18 s fade), so the spring decides.
        f.settled = elapsed >= std::max(springSettles(kUnfold), kContentShowDelay + kContentShow);
    } else {
        // The fold spring starts kFoldDelay late, so the content is already fading before the
        // surface shrinks.
        const double s = springValue(kFold, elapsed - kFoldDelay);
        f.unfolded = 1 - s;
        f.offset = kHiddenOffset * s;
        f.opacity = 1 - barEase(elapsed, Seconds{0}, kContentHide);
        f.settled = elapsed >= std::max(kFoldDelay + springSettles(kFold), kContentHide);
    }
    // Snaps to exact end values so the spring's leftover swing under a thousandth never shows on
    // the last frame.
    if (f.settled) {
        f.unfolded = shown ? 1 : 0;
        f.offset = shown ? 0 : kHiddenOffset;
        f.opacity = shown ? 1 : 0;
    }
    return f;
}

double breath(Seconds elapsed, bool reduceMotion)
{
    if (reduceMotion) return 1;
    // Triangle wave with a 2.4 s period. For example, 1.8 s gives cycle 1.5 and rise 0.5, which
    // eases to 0.5, for an opacity of 0.3 + 0.7 × 0.5 = 0.65.
    const double cycle = std::fmod(std::max(0.0, elapsed.count()), 2 * kBreath.count()) / kBreath.count();
    const double rise = cycle <= 1 ? cycle : 2 - cycle;
    return kBreathLow + (1 - kBreathLow) * barMotionEaseInOut(rise);
}

} // namespace BarMotion
