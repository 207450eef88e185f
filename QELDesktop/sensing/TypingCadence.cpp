/*
 * Adds each sample's typing time and characters into both the segment counters and the lifetime
 * counters.
 */
#include "sensing/TypingCadence.h"

#include <cmath>

void TypingCadence::sample(double secondsSinceKey, const std::optional<FocusContextReading>& reading, double tick)
{
    double typed = 0;
    // Typing time is the part of the tick after the last key press: with a tick of 1 s and a key
    // 0.3 s ago, it adds 700 ms.
    if (std::isfinite(secondsSinceKey) && secondsSinceKey >= 0 && tick > 0 && secondsSinceKey <= tick) {
        typed = (tick - secondsSinceKey) * 1000.0;
    }
    typingMs_ += typed;
    lifetimeTypingMs_ += typed;

    std::int64_t added = 0;
    std::optional<std::string> key;
    std::optional<std::int64_t> length;
    if (reading) {
        key = reading->fieldKey;
        length = reading->fieldLength;
        // Characters count only when the same field was seen on the previous look and grew by 1 to
        // 400, so a field's first look adds nothing.
        if (key && length && lastFieldKey_ && lastLength_ && *key == *lastFieldKey_) {
            const auto delta = *length - *lastLength_;
            if (delta >= 1 && delta <= kMaxCharsPerSample) added = delta;
        }
    }
    charsAdded_ += added;
    lifetimeChars_ += added;
    lastFieldKey_ = std::move(key);
    lastLength_ = length;
}

void TypingCadence::resetSegment()
{
    typingMs_ = 0;
    charsAdded_ = 0;
    lastFieldKey_.reset();
    lastLength_.reset();
}
