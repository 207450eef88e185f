#pragma once

#include "platform/Clock.h"
#include "records/ZoneDay.h"

#include <optional>
#include <vector>

// Where a pick-up ask fits into the rest of the stop's day: late enough
// after the stop, inside the working day, in a free window of at least
// 25 minutes, never past midnight. Pure.
namespace PickupRule {

struct Busy {
    WallTime start;
    WallTime end;

    bool operator==(const Busy&) const = default;
};

struct Ask {
    WallTime fireAt; // on a whole minute
    std::optional<WallTime> windowEnd;  // only when the calendar was read
    std::optional<WallTime> clearUntil; // the next busy start within the working day

    bool operator==(const Ask&) const = default;
};

// `dayStart` and `dayEnd` are minutes after local midnight (0 to 1440).
std::optional<Ask> ask(WallTime stoppedAt, WallTime now, const std::vector<Busy>& busy, bool calendarGranted, int dayStart, int dayEnd,
    ZoneDay::Zone zone);

// Sorted by start, overlapping or touching spans joined.
std::vector<Busy> merged(std::vector<Busy> spans);

} // namespace PickupRule
