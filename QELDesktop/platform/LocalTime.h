#pragma once

#include "platform/Clock.h"

#include <string>

// Readings of an instant in the process's local time zone (the TZ setting,
// else the system's zone), always in the Gregorian calendar with ASCII
// digits whatever the user's locale. The zone is read afresh on every call,
// so a change of time zone while the program runs is seen at once.
namespace LocalTime {

// The zone's offset from UTC at `time`, in whole seconds, east positive.
long offsetSeconds(WallTime time);

// The local date of `time` as "yyyy-MM-dd".
std::string dayKey(WallTime time);

// Hour × 60 + minute of `time` on the local clock (0 to 1439).
int minutesFromMidnight(WallTime time);

} // namespace LocalTime
