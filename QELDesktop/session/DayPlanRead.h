#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// How far today's plan has got. Pure.
namespace DayPlanRead {

struct Row {
    std::optional<std::string> status;
    std::optional<std::string> plannedDate;
};

struct Read {
    bool allClosed = false; // at least one of today's, and every one closed
    int done = 0;           // today's "completed"
    int kept = 0;           // today's, not abandoned or missed
    int total = 0;          // today's

    bool operator==(const Read&) const = default;
};

// The statuses that end a commitment for the day ("completed", "archived",
// "abandoned", "missed"), and those that end it undone ("abandoned",
// "missed").
const std::set<std::string, std::less<>>& closed();
const std::set<std::string, std::less<>>& lost();

// Only rows planned for exactly `today` count; an absent status counts as
// empty text.
Read read(const std::vector<Row>& rows, std::string_view today);

} // namespace DayPlanRead
