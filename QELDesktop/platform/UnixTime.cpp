#include "platform/UnixTime.h"

#include <cmath>

using namespace std::chrono;

namespace UnixTime {

namespace {
constexpr double kLimitMs = 9.0e15; // WallTime counts nanoseconds in 64 bits: about 9.2e15 ms
} // namespace

std::optional<WallTime> fromMilliseconds(double ms)
{
    if (!std::isfinite(ms) || std::fabs(ms) > kLimitMs) return std::nullopt;
    return WallTime(duration_cast<system_clock::duration>(duration<double, std::milli>(ms)));
}

std::int64_t milliseconds(WallTime time) { return duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count(); }

} // namespace UnixTime
