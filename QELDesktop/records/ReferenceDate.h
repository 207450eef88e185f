#pragma once

#include "platform/Clock.h"

#include <optional>

// The date form of the store's files: a JSON number of seconds, with
// fraction, since 2001-01-01 00:00:00 UTC (not since 1970).
namespace ReferenceDate {

double seconds(WallTime time);

// Nothing for a value that is not finite or lies beyond what a WallTime
// can hold (about 290 years either side of 1970).
std::optional<WallTime> date(double seconds);

} // namespace ReferenceDate
