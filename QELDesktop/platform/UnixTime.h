#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>

// Times on the wire as milliseconds since 1970-01-01 00:00:00 UTC.
namespace UnixTime {

// The instant, or nothing for a value that is not finite or lies beyond
// what a WallTime can hold (about 290 years either side of 1970), where a
// plain conversion would be undefined.
std::optional<WallTime> fromMilliseconds(double milliseconds);

// Whole milliseconds, the fraction cut off toward zero.
std::int64_t milliseconds(WallTime time);

} // namespace UnixTime
