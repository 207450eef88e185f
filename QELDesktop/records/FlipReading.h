#pragma once

#include <array>
#include <optional>
#include <string>

// What the flip clock shows of the live session: a minute count with what
// it means, a status light and the four cards of the split-flap row. Made
// by FlipReadings::from; equal when every field is.
struct FlipReading {
    enum class Caption { left, timesUp, over, soFar, paused, held };
    enum class Light { running, paused, over };

    // At least one whole minute past the committed length.
    bool over = false;
    int minutes = 0; // 0 to 599
    Caption caption = Caption::left;
    Light light = Light::running;
    // What the clock showed before it was paused or held.
    std::optional<Caption> heldFrom;

    bool operator==(const FlipReading&) const = default;

    // The sign ("+" when over, else empty), the hours digit, the tens of
    // minutes and the minutes: at most "9", "5", "9".
    std::array<std::string, 4> cards() const;
};
