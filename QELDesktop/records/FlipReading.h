#pragma once

#include <optional>

// What the flip clock shows of the live session.
struct FlipReading {
    enum class Caption { left, timesUp, over, soFar, paused, held };

    int minutes = 0;
    Caption caption = Caption::left;
    // What the clock showed before it was paused or held.
    std::optional<Caption> heldFrom;
};
