#pragma once

#include "platform/Clock.h"

#include <string>

namespace date {
class time_zone;
}

// Local days and clock times in one time zone, in the Gregorian calendar.
// A clock time that a change of clock skips becomes the first time that
// exists after the gap; one that occurs twice means its first occurrence.
namespace ZoneDay {

using Zone = const date::time_zone*;

WallTime startOfDay(WallTime t, Zone zone);
// The start of the local day `days` days after the day of `t`.
WallTime startOfDayAfter(WallTime t, int days, Zone zone);
// The day of `t` at `minuteOfDay` minutes on the local clock (0 to 1440;
// 1440 is the next midnight).
WallTime at(WallTime t, int minuteOfDay, Zone zone);
bool sameDay(WallTime a, WallTime b, Zone zone);
// Hour × 60 + minute of `t` on the local clock.
int minutesOf(WallTime t, Zone zone);
// "yyyy-MM-dd" of the local day of `t`.
std::string dayKey(WallTime t, Zone zone);
// The weekday of `t`: 1 is Sunday, 2 Monday, ... 7 Saturday.
int weekday(WallTime t, Zone zone);
// `t` rounded up to a whole minute; a whole minute stays.
WallTime ceilMinute(WallTime t);

} // namespace ZoneDay
