#pragma once

#include <optional>

// Recognises a double tap of one modifier key. Pure state: the caller says
// whether the watched key is down, whether a cancelling modifier is, and
// when (seconds on a monotonic clock).
struct DoubleTapDetector {
    double maxHoldSeconds = 0.3; // a longer press is no tap
    double maxGapSeconds = 0.45; // from the first tap's release to the second's
    std::optional<double> downAt;
    std::optional<double> lastTapAt;

    // True exactly when this event completes a double tap. A cancelling
    // modifier forgets everything; a press held too long forgets a waiting
    // first tap; a completed pair starts afresh, so a third tap never pairs
    // with the second.
    bool flags(bool modifierDown, bool otherModifiers, double at);
    void reset()
    {
        downAt.reset();
        lastTapAt.reset();
    }
};
