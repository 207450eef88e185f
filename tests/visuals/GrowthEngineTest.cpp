/*
 * Checks GrowthEngine's pure functions. seedFrom turns an optional id into a seed. growthFor takes
 * session marks and commitment states at a fixed now, with a points floor and a time zone, and
 * returns points, a stage with its name and progress, a finished count and a vitality. Every case
 * uses the fixed kNowMs, and the UTC zone unless stated, so results do not depend on the machine's
 * clock or zone.
 */
#include "records/GrowthEngine.h"

#include <date/tz.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using GrowthEngine::SessionMark;

namespace {

const double kNowMs = 1773921600000; // 2026-03-19 12:00 UTC
const ZoneDay::Zone kUtc = date::locate_zone("UTC");
constexpr double kDayMs = 86'400'000;

// Builds a growth from the given number of completed commitments and no sessions. Each commitment
// is worth 6 points, so two give the 12 seen in the floor cases.
Growth pointsOnly(int completedCommitments, double floor = 0)
{
    return GrowthEngine::growthFor({}, std::vector<std::string>(static_cast<std::size_t>(completedCommitments), "completed"), kNowMs, floor, kUtc);
}

} // namespace

TEST(GrowthEngineTest, SeedsFromTheIdsUtf16Units)
{
    struct Case {
        const char* name;
        std::optional<std::string> id;
        double seed;
    };
    for (const Case& c : {
             Case{"no id", std::nullopt, 36261.0 / 7},
             Case{"empty id", "", 36261.0 / 7},
             Case{"one unit: E40C292C read signed, remainder -65076", "a", 65076.0 / 7},
         }) {
        SCOPED_TRACE(c.name);
        // A missing id and an empty one give the same seed.
        EXPECT_DOUBLE_EQ(GrowthEngine::seedFrom(c.id), c.seed);
    }
    // A character outside the basic plane is two units, not four bytes.
    const double astral = GrowthEngine::seedFrom("\xF0\x9F\x8C\xB3");
    // For this id only the range 0 to 99999 / 7 is checked.
    EXPECT_GE(astral, 0);
    EXPECT_LE(astral, 99999.0 / 7);
    // The same id gives the same seed, and these two different ids give different seeds.
    EXPECT_EQ(GrowthEngine::seedFrom("user-1"), GrowthEngine::seedFrom("user-1"));
    EXPECT_NE(GrowthEngine::seedFrom("user-1"), GrowthEngine::seedFrom("user-2"));
}

TEST(GrowthEngineTest, StagesAndProgressFromPoints)
{
    struct Case {
        int points;
        int stage;
        const char* name;
        double progress;
    };
    for (const Case& c : {
             // Progress is the share of the way to the next stage: 1 point is halfway through
             // Seed. Old growth fills from 300 to 600 points, so 450 gives 0.5, and anything past
             // 600 stays at 1.
             Case{1, 0, "Seed", 0.5},
             Case{2, 1, "Sprout", 0},
             Case{8, 2, "Seedling", 0},
             Case{44, 3, "Sapling", 24.0 / 25},
             Case{300, 7, "Old growth", 0},
             Case{450, 7, "Old growth", 0.5},
             Case{600, 7, "Old growth", 1},
             Case{5000, 7, "Old growth", 1},
         }) {
        SCOPED_TRACE(c.points);
        const auto g = GrowthEngine::growthFor({}, {}, kNowMs, c.points, kUtc);
        EXPECT_EQ(g.points, c.points);
        EXPECT_EQ(g.stage, c.stage);
        EXPECT_EQ(g.stageName, c.name);
        EXPECT_DOUBLE_EQ(g.progress, c.progress);
    }
}

TEST(GrowthEngineTest, PointsCountExactStatesOnly)
{
    const std::vector<SessionMark> sessions{{"completed", {}}, {"progressed", {}}, {"Completed", {}}, {"abandoned", {}}, {"active", {}}};
    const auto g = GrowthEngine::growthFor(sessions, {"completed", "COMPLETED", "active"}, kNowMs, 0, kUtc);
    // Only exact lowercase states count: a completed session is worth 2, a progressed session 1
    // and a completed commitment 6. "Completed", "COMPLETED", abandoned and active add nothing.
    EXPECT_EQ(g.points, 2 + 1 + 6);
    EXPECT_EQ(g.finished, 2);
}

TEST(GrowthEngineTest, FloorsRaiseButNeverLower)
{
    struct Case {
        const char* name;
        double floor;
        int points;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {
             // The floor, rounded down, replaces the points only when it is higher. Non-finite
             // floors count as 0, and huge floors are clamped to 999,999,999.
             Case{"44.9 over 12 points: rounded down", 44.9, 44},
             Case{"below the points", 3, 12},
             Case{"negative", -50, 12},
             Case{"not a number counts as 0", std::nan(""), 12},
             Case{"infinite counts as 0", inf, 12},
             Case{"minus infinity", -inf, 12},
             Case{"beyond any history is clamped", 1e300, 999'999'999},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointsOnly(2, c.floor).points, c.points);
    }
    // Five completed sessions give 10 points, which the floor lifts to 44, and 44 is 24/25 = 0.96
    // of the way through Sapling, as in the stage table.
    EXPECT_DOUBLE_EQ(GrowthEngine::growthFor({{"completed", {}}, {"completed", {}}, {"completed", {}}, {"completed", {}}, {"completed", {}}}, {}, kNowMs, 44.9, kUtc).progress,
        0.96);
}

TEST(GrowthEngineTest, ActiveDaysWithinFourteenDays)
{
    struct Case {
        const char* name;
        std::vector<std::optional<double>> starts;
        double vitality;
    };
    const double w = GrowthEngine::kActiveWindowMs;
    for (const Case& c : {
             // Vitality is 0.35 plus 0.65 / 7 for each distinct active day, capped at 1. The
             // window includes its far edge and now but not the future, and a session without a
             // start marks no day.
             Case{"no sessions", {}, 0.35},
             Case{"ten on one day", std::vector<std::optional<double>>(10, kNowMs - 1000), 0.35 + 0.65 / 7},
             Case{"exactly 14 days ago counts", {kNowMs - w}, 0.35 + 0.65 / 7},
             Case{"a millisecond earlier does not", {kNowMs - w - 1}, 0.35},
             Case{"the future does not", {kNowMs + 1}, 0.35},
             Case{"now counts", {kNowMs}, 0.35 + 0.65 / 7},
             Case{"no start", {std::nullopt}, 0.35},
             Case{"seven days", {kNowMs, kNowMs - kDayMs, kNowMs - 2 * kDayMs, kNowMs - 3 * kDayMs, kNowMs - 4 * kDayMs, kNowMs - 5 * kDayMs, kNowMs - 6 * kDayMs}, 1},
             Case{"nine days stay at 1", {kNowMs, kNowMs - kDayMs, kNowMs - 2 * kDayMs, kNowMs - 3 * kDayMs, kNowMs - 4 * kDayMs, kNowMs - 5 * kDayMs, kNowMs - 6 * kDayMs, kNowMs - 7 * kDayMs, kNowMs - 8 * kDayMs}, 1},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<SessionMark> sessions;
        // Abandoned earns no points but still marks a day.
        for (const auto& s : c.starts) sessions.push_back({"abandoned", s}); // no points, but a day
        const auto g = GrowthEngine::growthFor(sessions, {}, kNowMs, 0, kUtc);
        EXPECT_DOUBLE_EQ(g.vitality, c.vitality);
        EXPECT_EQ(g.points, 0);
    }
}

TEST(GrowthEngineTest, DaysAreTheZonesDays)
{
    // 23:30 and 00:30 UTC are one day in New York and two in UTC.
    const double lateUtc = kNowMs + 11.5 * 3'600'000 - kDayMs; // 23:30 the day before
    const std::vector<SessionMark> sessions{{"completed", lateUtc}, {"completed", lateUtc + 3'600'000}};
    // The two sessions, an hour apart, fall on either side of midnight in UTC, which gives two
    // days; in New York both land on one day.
    EXPECT_DOUBLE_EQ(GrowthEngine::growthFor(sessions, {}, kNowMs, 0, kUtc).vitality, 0.35 + 2 * 0.65 / 7);
    EXPECT_DOUBLE_EQ(GrowthEngine::growthFor(sessions, {}, kNowMs, 0, date::locate_zone("America/New_York")).vitality, 0.35 + 0.65 / 7);
}
