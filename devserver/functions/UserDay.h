#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The user's today: the day key the request sends when it is a Gregorian
// date within a day of the server's date in the request's zone (the client
// formats it with the user's calendar, which need not be Gregorian),
// otherwise the server's date in that zone.
namespace UserDay {

constexpr int kMinOffsetMinutes = -720;
constexpr int kMaxOffsetMinutes = 840;

std::string today(const std::optional<std::string>& sentDayKey, int tzOffsetMinutes, std::int64_t nowMs);

constexpr std::int64_t kDayMs = 86'400'000;
// The instant the day `dayKey` ("yyyy-MM-dd", a valid date) begins in the
// zone `tzOffsetMinutes` east of UTC, and the first day of its month.
std::int64_t startMs(const std::string& dayKey, int tzOffsetMinutes);
std::string firstOfMonth(const std::string& dayKey);

} // namespace UserDay
