#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Stored times are whole milliseconds since 1970 (UTC); the wire carries
// them as ISO-8601 text with three fractional digits, or as plain numbers of
// milliseconds where a field counts them.
namespace WireTime {

// The instants a client may name: from 1970 up to (not including) 2200.
// Differences and sums of a few of them stay far inside 64 bits, and each
// is a time the wire's ISO texts can carry.
constexpr std::int64_t kEarliestMs = 0;
constexpr std::int64_t kLatestMs = 7'258'118'400'000; // 2200-01-01T00:00:00Z
constexpr bool isSane(std::int64_t ms) { return ms >= kEarliestMs && ms < kLatestMs; }

std::int64_t ms(WallTime time);
std::string iso(std::int64_t ms);
// An instant with "Z" or an offset and any number of fractional digits.
std::optional<std::int64_t> parseIso(std::string_view text);
// A day key "yyyy-MM-dd" of a valid Gregorian date.
bool isDayKey(std::string_view text);
// The day key of the date at `ms` shifted by `offsetMinutes` east of UTC.
std::string dayKey(std::int64_t ms, int offsetMinutes);

} // namespace WireTime
