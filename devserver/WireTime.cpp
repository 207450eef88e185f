/*
 * Converts between stored millisecond counts, ISO-8601 text and day keys, leaving ISO formatting
 * and parsing to the platform's ISO helpers.
 */
#include "WireTime.h"

#include "platform/ISO.h"

#include <chrono>
#include <cstdio>

using namespace std::chrono;

namespace WireTime {

std::int64_t ms(WallTime time) { return duration_cast<milliseconds>(time.time_since_epoch()).count(); }

std::string iso(std::int64_t ms) { return ISO::fmt(WallTime(duration_cast<system_clock::duration>(milliseconds(ms)))); }

std::optional<std::int64_t> parseIso(std::string_view text)
{
    const auto time = ISO::date(text);
    if (!time) return std::nullopt;
    return duration_cast<milliseconds>(time->time_since_epoch()).count();
}

bool isDayKey(std::string_view text)
{
    // The shape is checked before any stoi call, so those calls only ever see digits and cannot
    // throw.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (const size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const int y = std::stoi(std::string(text.substr(0, 4)));
    const unsigned m = static_cast<unsigned>(std::stoi(std::string(text.substr(5, 2))));
    const unsigned d = static_cast<unsigned>(std::stoi(std::string(text.substr(8, 2))));
    // year_month_day::ok rejects impossible dates: 2023-02-29 and 2024-13-01 fail, while
    // 2024-02-29 passes.
    return year_month_day{year{y}, month{m}, day{d}}.ok();
}

std::string dayKey(std::int64_t ms, int offsetMinutes)
{
    const auto local = sys_time<milliseconds>(milliseconds(ms) + minutes(offsetMinutes));
    // floor rounds toward the past, so an instant before local midnight stays on the previous day:
    // ms 0 with offset -60 gives 1969-12-31.
    const year_month_day ymd{floor<days>(local)};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return buffer;
}

} // namespace WireTime
