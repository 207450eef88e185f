/*
 * Converts between absolute WallTime values and local days and clock times in a given
 * date::time_zone. Each function floors the time to seconds and maps it to local time. Results
 * that go back to absolute time pass through toSys with the earliest choice.
 */
#include "records/ZoneDay.h"

#include <cstdio>
#include <date/tz.h>

using namespace std::chrono;

namespace {

date::local_days localDay(WallTime t, ZoneDay::Zone zone)
{
    return date::floor<date::days>(zone->to_local(time_point_cast<seconds>(t)));
}

WallTime toSys(date::local_seconds local, ZoneDay::Zone zone)
{
    // earliest: a repeated time is its first occurrence; a skipped one is
    // the transition, the first time after the gap.
    return time_point_cast<WallTime::duration>(zone->to_sys(local, date::choose::earliest));
}

} // namespace

namespace ZoneDay {

WallTime startOfDay(WallTime t, Zone zone) { return toSys(localDay(t, zone), zone); }

WallTime startOfDayAfter(WallTime t, int days, Zone zone) { return toSys(localDay(t, zone) + date::days(days), zone); }

WallTime at(WallTime t, int minuteOfDay, Zone zone)
{
    // Minute 1440 or more becomes the start of the next local day rather than running further into
    // the day of `t`.
    if (minuteOfDay >= 1440) return startOfDayAfter(t, 1, zone);
    return toSys(localDay(t, zone) + minutes(minuteOfDay), zone);
}

bool sameDay(WallTime a, WallTime b, Zone zone) { return localDay(a, zone) == localDay(b, zone); }

int minutesOf(WallTime t, Zone zone)
{
    const auto local = zone->to_local(time_point_cast<seconds>(t));
    // Minutes since local midnight on the local wall clock: 09:30 local gives 570 even on a day
    // whose clock was shifted.
    return static_cast<int>(duration_cast<minutes>(local - date::floor<date::days>(local)).count());
}

std::string dayKey(WallTime t, Zone zone)
{
    const date::year_month_day ymd{localDay(t, zone)};
    char text[16];
    // Month and day are unsigned in the date library, hence %02u. Sixteen bytes hold a four-digit
    // year, "-MM-DD" and the terminator.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// c_encoding counts Sunday as 0, so adding 1 gives Sunday 1 through Saturday 7.
int weekday(WallTime t, Zone zone) { return static_cast<int>(date::weekday{localDay(t, zone)}.c_encoding()) + 1; }

WallTime ceilMinute(WallTime t) { return ceil<minutes>(t); }

} // namespace ZoneDay
