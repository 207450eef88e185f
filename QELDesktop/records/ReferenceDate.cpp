#include "records/ReferenceDate.h"

#include <cmath>

using namespace std::chrono;

namespace ReferenceDate {

namespace {
// 2001-01-01T00:00:00Z in seconds since 1970.
constexpr std::chrono::seconds kReferenceEpoch{978'307'200};
constexpr double kLimit = 9.0e9; // seconds; WallTime counts nanoseconds in 64 bits
} // namespace

// Whole seconds and the nanoseconds within them are converted apart, so a
// date read from a file and written back gives the very same number.
double seconds(WallTime time)
{
    const auto since = duration_cast<nanoseconds>(time.time_since_epoch()) - kReferenceEpoch;
    const auto whole = floor<std::chrono::seconds>(since);
    return double(whole.count()) + double((since - whole).count()) * 1e-9;
}

std::optional<WallTime> date(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > kLimit) return std::nullopt;
    const double whole = std::floor(value);
    const auto fraction = nanoseconds(std::llround((value - whole) * 1e9));
    const auto since = std::chrono::seconds(static_cast<long long>(whole)) + fraction;
    return WallTime(duration_cast<system_clock::duration>(kReferenceEpoch + since));
}

} // namespace ReferenceDate
