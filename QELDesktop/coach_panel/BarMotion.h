#pragma once

#include "platform/Clock.h"

#include <optional>

// The coach card's motion as values of the time since it began: the fold
// of the surface into the menu-bar pill and back, the content's fade, and
// the listening line's breath. Pure: the view asks for the values at each
// frame the main queue gives it, so tests drive them on virtual time.
namespace BarMotion {

// A spring from 0 to 1 with the response (seconds per oscillation) and
// damping fraction a designer gives; its value overshoots a little and
// settles.
struct Spring {
    double response = 0.34;
    double damping = 0.86;
};
double springValue(const Spring& spring, Seconds elapsed);
// When the spring is within a thousandth of its end and stays there.
Seconds springSettles(const Spring& spring);

inline constexpr Spring kUnfold{0.34, 0.86};
inline constexpr Spring kFold{0.3, 0.92};
inline constexpr Seconds kFoldDelay{0.06};
inline constexpr Seconds kContentShowDelay{0.14};
inline constexpr Seconds kContentShow{0.18};
inline constexpr Seconds kContentHide{0.12};
inline constexpr Seconds kReducedFade{0.2};
inline constexpr Seconds kBreath{1.2};
inline constexpr double kBreathLow = 0.3;
inline constexpr double kHiddenOffset = -12; // points the folded surface rises

// One showing or hiding of the card: how far the surface is unfolded (0:
// the pill, 1: the whole card, beyond 1 while it overshoots), the
// content's opacity and the surface's vertical offset.
struct Frame {
    double unfolded = 1;
    double opacity = 1;
    double offset = 0;
    bool settled = true;
    bool operator==(const Frame&) const = default;
};
// `shown` is where the card is going; under reduce motion only a plain
// fade plays and the surface stays whole.
Frame frame(bool shown, Seconds elapsed, bool reduceMotion);

// The listening line's opacity `elapsed` after it appeared: from 0.3 to 1
// and back, easing in and out, 1.2 s each way; steady at 1 under reduce
// motion.
double breath(Seconds elapsed, bool reduceMotion);

} // namespace BarMotion
