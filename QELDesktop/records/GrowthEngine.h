#pragma once

#include "records/Growth.h"
#include "records/ZoneDay.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The scoring half of the growth engine: pure functions and the stage
// table. The same input gives the same record and seed everywhere.
namespace GrowthEngine {

struct Stage {
    int minimum;
    const char* name;
};

inline constexpr std::array<Stage, 8> kStages{{{0, "Seed"}, {2, "Sprout"}, {8, "Seedling"}, {20, "Sapling"}, {45, "Young tree"}, {90, "Tree"},
    {170, "Canopy"}, {300, "Old growth"}}};

// Days with a session started in the last 14 days (both ends included)
// make the vitality.
inline constexpr double kActiveWindowMs = 1'209'600'000;

// One session as the growth counts it: its state and its actual start in
// milliseconds since 1970, when known.
struct SessionMark {
    std::string state;
    std::optional<double> actualStartMs;
};

// The tree seed of a user: FNV-1a over the id's UTF-16 code units, folded
// to 0 … 99999 / 7. No id, or an empty one, gives 36261 / 7.
double seedFrom(const std::optional<std::string>& userId);

// The record for a user's sessions and commitment statuses at `nowMs`,
// raised to the server's `floor` (a floor that is not finite or not
// positive counts as 0). Days are those of `zone`.
Growth growthFor(const std::vector<SessionMark>& sessions, const std::vector<std::string>& commitmentStatuses, double nowMs, double floor,
    ZoneDay::Zone zone);

// How far `points` has got within `stage` (0 to 7): 0 to 1. The last stage
// spans 300 points.
double progressInStage(int points, int stage);

} // namespace GrowthEngine
