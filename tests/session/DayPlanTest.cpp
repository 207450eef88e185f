/*
 * Tests the day-plan helpers. DayPlanOrder gives the local date key, parses a plan place, and
 * sorts items. DayPlanRead counts today's rows by status. DayPlanMenu gives the options for an
 * item by its place in the plan. TimeZoneGuard fixes the local zone for the date test.
 */
#include "TimeZoneGuard.h"
#include "session/DayPlanMenu.h"
#include "session/DayPlanOrder.h"
#include "session/DayPlanRead.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace std::chrono;

TEST(DayPlanOrderTest, TodaysKeyIsTheLocalDatePadded)
{
    // The zone is 3 h 30 min behind UTC, so 02:00 UTC on 3 March is 22:30 on 2 March locally, and
    // 04:00 UTC is 00:30 on 3 March.
    TimeZoneGuard zone("<-0330>3:30");
    EXPECT_EQ(DayPlanOrder::todayKey(WallTime(sys_days{year{2026} / March / 3} + hours{2})), "2026-03-02");
    EXPECT_EQ(DayPlanOrder::todayKey(WallTime(sys_days{year{2026} / March / 3} + hours{4})), "2026-03-03");
}

TEST(DayPlanOrderTest, APlaceNeedsTodayAndAWholeNumberFromZero)
{
    struct Case {
        std::optional<std::string> planOrder;
        std::optional<std::string> plannedDate;
        std::optional<std::int64_t> place;
    };
    const std::string today = "2026-03-03";
    // A place is given only when the planned date is today and the text is plain digits, with an
    // optional plus. A minus sign, a fraction, a leading space or a number past the int64 range
    // gives none.
    for (const Case& c : {
             Case{"0", today, 0},
             Case{"+2", today, 2},
             Case{"1", "2026-03-04", std::nullopt},
             Case{"1", std::nullopt, std::nullopt},
             Case{std::nullopt, today, std::nullopt},
             Case{"-1", today, std::nullopt},
             Case{"1.5", today, std::nullopt},
             Case{" 1", today, std::nullopt},
             Case{"99999999999999999999", today, std::nullopt},
         }) {
        EXPECT_EQ(DayPlanOrder::order(c.planOrder, c.plannedDate, today), c.place) << c.planOrder.value_or("-");
    }
}

namespace {

struct Item {
    std::string id;
    std::optional<std::int64_t> place;
    std::optional<double> created;
};

// Sorts by place, then by creation time, and returns the ids in the resulting order.
std::vector<std::string> sortedIds(const std::vector<Item>& items)
{
    std::vector<std::string> ids;
    for (const auto& item : DayPlanOrder::sorted(items, [](const Item& i) { return i.place; }, [](const Item& i) { return i.created; })) ids.push_back(item.id);
    return ids;
}

} // namespace

TEST(DayPlanOrderTest, PlannedFirstThenOldestThenInputOrder)
{
    // b (place 0) and a (place 1) lead. The unplaced d and c follow by creation time, 1 before 3.
    EXPECT_EQ(sortedIds({{"a", 1, 5}, {"b", 0, 9}, {"c", std::nullopt, 3}, {"d", std::nullopt, 1}}), (std::vector<std::string>{"b", "a", "d", "c"}));
    EXPECT_EQ(sortedIds({{"a", std::nullopt, std::nullopt}, {"b", std::nullopt, std::nullopt}}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sortedIds({{"a", std::nullopt, 2}, {"b", std::nullopt, 2}}), (std::vector<std::string>{"a", "b"}));
}

TEST(DayPlanOrderTest, MissingCreationTimesStillGiveOneConsistentOrder)
{
    // Compared pair by pair with "input order when a time is missing", these
    // three form a cycle (a<b, b<c, c<a), which no sort can honour. Known
    // times come first, oldest first; unknown ones keep their input order.
    EXPECT_EQ(sortedIds({{"a", std::nullopt, 2}, {"b", std::nullopt, std::nullopt}, {"c", std::nullopt, 1}}), (std::vector<std::string>{"c", "a", "b"}));
    // A NaN creation time is treated as unknown, so x goes after y, which has a time.
    EXPECT_EQ(sortedIds({{"x", std::nullopt, std::nan("")}, {"y", std::nullopt, 4}}), (std::vector<std::string>{"y", "x"}));

}

TEST(DayPlanReadTest, TodaysRowsCountedByStatus)
{
    using Row = DayPlanRead::Row;
    using Read = DayPlanRead::Read;
    const std::string today = "2026-03-03";
    struct Case {
        const char* name;
        std::vector<Row> rows;
        Read read;
    };
    for (const Case& c : {
             // Rows planned for another day, or for no day, are left out, as the all-zero counts
             // of the other-days case show.
             Case{"open, missed and unknown", {{"completed", today}, {"missed", today}, {std::nullopt, today}}, {false, 1, 2, 3}},
             Case{"done and abandoned", {{"completed", today}, {"abandoned", today}}, {true, 1, 1, 2}},
             Case{"all lost", {{"abandoned", today}, {"missed", today}}, {true, 0, 0, 2}},
             Case{"other days only", {{"completed", "2026-03-02"}, {"scheduled", std::nullopt}}, {false, 0, 0, 0}},
             Case{"archived closes", {{"archived", today}, {"scheduled", "2026-03-02"}}, {true, 0, 1, 1}},
         }) {
        EXPECT_EQ(DayPlanRead::read(c.rows, today), c.read) << c.name;
    }
}

TEST(DayPlanMenuTest, EntriesByPlaceInThePlan)
{
    using O = DayPlanMenu::Options;
    const std::vector<std::string> plan = {"a", "b", "c"};
    // A one-item plan, or an id not in the plan, gets no options. The first and last items each
    // lack some option that the middle item has.
    EXPECT_EQ(DayPlanMenu::options("a", {"a"}), O{});
    EXPECT_EQ(DayPlanMenu::options("a", plan), (O{false, false, true}));
    EXPECT_EQ(DayPlanMenu::options("b", plan), (O{true, true, true}));
    EXPECT_EQ(DayPlanMenu::options("c", plan), (O{true, true, false}));
    EXPECT_EQ(DayPlanMenu::options("z", plan), O{});
}
