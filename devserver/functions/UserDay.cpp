/*
 * Works out the user's day key and when a day begins. today keeps the client's key when it lies
 * within a day of the server's date in the request's zone. startMs turns a key into the UTC
 * instant of local midnight. firstOfMonth swaps the day for 01.
 */
#include "functions/UserDay.h"

#include "WireTime.h"

#include <chrono>
#include <cstdlib>

using namespace std::chrono;

namespace UserDay {

namespace {

// Expects "yyyy-MM-dd" and reads the year, month and day from fixed positions.
sys_days daysOf(const std::string& key)
{
    const year_month_day ymd{year{std::stoi(key.substr(0, 4))}, month{static_cast<unsigned>(std::stoi(key.substr(5, 2)))},
        day{static_cast<unsigned>(std::stoi(key.substr(8, 2)))}};
    return sys_days{ymd};
}

} // namespace

std::string today(const std::optional<std::string>& sentDayKey, int tzOffsetMinutes, std::int64_t nowMs)
{
    const std::string shifted = WireTime::dayKey(nowMs, tzOffsetMinutes);
    if (!sentDayKey || !WireTime::isDayKey(*sentDayKey)) return shifted;
    const auto apart = (daysOf(*sentDayKey) - daysOf(shifted)).count();
    // A sent key one day before or after the server's date in that zone is kept; two days away it
    // is replaced.
    return std::abs(apart) <= 1 ? *sentDayKey : shifted;
}

std::int64_t startMs(const std::string& dayKey, int tzOffsetMinutes)
{
    // Local midnight lies the offset before UTC midnight, so an offset of 60 gives a start
    // 3,600,000 ms earlier.
    return duration_cast<milliseconds>(daysOf(dayKey).time_since_epoch() - minutes(tzOffsetMinutes)).count();
}

// Keeps "yyyy-MM-" and appends the first day.
std::string firstOfMonth(const std::string& dayKey) { return dayKey.substr(0, 8) + "01"; }

} // namespace UserDay
