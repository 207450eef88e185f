/*
 * Converts an instant to broken-down local time through localtime_r and reads the date, the clock
 * minute or the UTC offset from it.
 */
#include "platform/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace LocalTime {

namespace {

std::tm local(WallTime time)
{
    // Floored, not truncated, so an instant before the epoch falls in the right second.
    const auto whole = std::chrono::floor<std::chrono::seconds>(time);
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(whole));
    // glibc's localtime_r reads TZ only once unless told again.
    tzset();
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

} // namespace

long offsetSeconds(WallTime time) { return local(time).tm_gmtoff; }

std::string dayKey(WallTime time)
{
    const std::tm tm = local(time);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buffer;
}

int minutesFromMidnight(WallTime time)
{
    const std::tm tm = local(time);
    // For example, 13:45 gives 13 × 60 + 45 = 825.
    return tm.tm_hour * 60 + tm.tm_min;
}

} // namespace LocalTime
