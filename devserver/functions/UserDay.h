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

} // namespace UserDay
