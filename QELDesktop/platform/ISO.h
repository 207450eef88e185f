#pragma once

#include "platform/Clock.h"

#include <optional>
#include <string>
#include <string_view>

// The program-wide ISO-8601 times of the wire: one writer and one lenient
// reader. Safe from any thread.
namespace ISO {

// "2026-03-04T05:06:07.089Z": UTC, always three fractional digits.
std::string fmt(WallTime time);

// "2026-03-04T05:06:07Z": UTC, cut down to the whole second.
std::string fmtPlain(WallTime time);

// Reads an internet date-time, first with fractional seconds (any number of
// digits) and then without; the zone is "Z" or a signed "hh:mm" offset.
// Nothing for any other form (a date alone, an empty text, ...).
std::optional<WallTime> date(std::string_view text);

// Reads only the form without fractional seconds.
std::optional<WallTime> datePlain(std::string_view text);

} // namespace ISO
