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

std::int64_t ms(WallTime time);
std::string iso(std::int64_t ms);
// An instant with "Z" or an offset and any number of fractional digits.
std::optional<std::int64_t> parseIso(std::string_view text);
// A day key "yyyy-MM-dd" of a valid Gregorian date.
bool isDayKey(std::string_view text);
// The day key of the date at `ms` shifted by `offsetMinutes` east of UTC.
std::string dayKey(std::int64_t ms, int offsetMinutes);

} // namespace WireTime
