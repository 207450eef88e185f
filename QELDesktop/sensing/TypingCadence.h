#pragma once

#include "sensing/FocusContextReading.h"

#include <cstdint>
#include <optional>
#include <string>

// Typing time and characters added, from periodic looks at the focused
// field: per activity segment and since creation. Main thread only.
class TypingCadence {
public:
    // One look, `tick` seconds after the previous one, with the seconds
    // since the last key press at that moment.
    void sample(double secondsSinceKey, const std::optional<FocusContextReading>& reading, double tick);

    // A new segment: its counters and the remembered field start over; the
    // lifetime totals stay.
    void resetSegment();

    double typingMs() const { return typingMs_; }
    std::int64_t charsAdded() const { return charsAdded_; }
    double lifetimeTypingMs() const { return lifetimeTypingMs_; }
    std::int64_t lifetimeChars() const { return lifetimeChars_; }

    // The largest change in a field's length that still counts as typing;
    // anything bigger is a paste or a load.
    static constexpr std::int64_t kMaxCharsPerSample = 400;

private:
    double typingMs_ = 0;
    std::int64_t charsAdded_ = 0;
    double lifetimeTypingMs_ = 0;
    std::int64_t lifetimeChars_ = 0;
    std::optional<std::string> lastFieldKey_;
    std::optional<std::int64_t> lastLength_;
};
