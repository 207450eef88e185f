#include "FakeLocaleFormats.h"
#include "commitments/DayRhythm.h"
#include "commitments/DueReminder.h"
#include "commitments/NextAsk.h"
#include "commitments/Scheduler.h"

#include <date/tz.h>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const date::time_zone* utc() { return date::locate_zone("UTC"); }

// 2026-03-04 (a Wednesday) at a clock time, UTC.
WallTime at(int h, int m, int s = 0, int day = 4)
{
    return time_point_cast<WallTime::duration>(date::sys_days{date::year{2026} / 3 / day} + hours(h) + minutes(m) + seconds(s));
}

} // namespace

TEST(DayRhythmTest, BoundedMedianOfRecentTimes)
{
    EXPECT_EQ(DayRhythm::bounded({600, 610}, 420, 540), 540);
    EXPECT_EQ(DayRhythm::bounded({500, 520, 540, 560}, 420, 540), 520);
    EXPECT_EQ(DayRhythm::bounded({1500, 610, 620, 630}, 420, 540), 620);
    EXPECT_EQ(DayRhythm::bounded({370, 380, 390}, 420, 540), 420);
    // Sixteen values: the first two (low) drop out.
    std::vector<int> sixteen{0, 0};
    for (int i = 0; i < 14; ++i) sixteen.push_back(600 + i);
    EXPECT_EQ(DayRhythm::bounded(sixteen, 0, 540), 606);
    EXPECT_EQ(DayRhythm::median({}), 0);
}

TEST(DayRhythmTest, MorningEveningAndWeekTexts)
{
    EXPECT_EQ(MorningInvitation::text(std::nullopt), (MorningInvitation::Text{"Morning.", "What's the work today?"}));
    EXPECT_EQ(MorningInvitation::text("10:30 AM"), (MorningInvitation::Text{"Clear until 10:30 AM.", "What's the work?"}));

    EXPECT_EQ(EveningLine::count(1), "1");
    EXPECT_EQ(EveningLine::count(3), "Three");
    EXPECT_EQ(EveningLine::count(12), "12");
    EXPECT_EQ(EveningLine::list({"A", "B", "C"}), "A, B and C");
    EXPECT_EQ(EveningLine::list({"A", "B"}), "A and B");

    using S = EveningLine::Session;
    EXPECT_EQ(EveningLine::body({S{"Essay outline", 45, "completed"}}), "Essay outline, 45 min, done.");
    EXPECT_EQ(EveningLine::body({S{"Essay", 0, "stopped"}}), "Essay, 0 min, had to stop.");
    EXPECT_EQ(EveningLine::body({S{"A", 60, "progressed"}, S{"B", 5, "stopped"}}), "Two sessions, 1 h 5.");
    EXPECT_EQ(EveningLine::body({S{"Essay", 60, "completed"}, S{"Mail", 40, "stopped"}, S{"Slides", 30, "completed"}, S{"Zero", 0, "missed"}}),
        "Four sessions, 2 h 10. Essay and Slides finished.");

    // The week begins on Monday 2026-03-02.
    EXPECT_EQ(WeekRecord::weekStart(at(15, 0), utc()), at(0, 0, 0, 2));
    EXPECT_EQ(WeekRecord::weekStart(at(15, 0, 0, 8), utc()), at(0, 0, 0, 2)); // Sunday
    const std::vector<WeekRecord::Session> sessions{{at(23, 59, 0, 1), 120, "completed"}, {at(9, 0, 0, 2), 30, "progressed"},
        {at(10, 0), 60, "stopped"}, {at(11, 0), 0, "abandoned"}};
    const auto facts = WeekRecord::facts(sessions, at(15, 0), utc());
    EXPECT_EQ(facts, (WeekRecord::Facts{3, 90, 0}));
    EXPECT_EQ(WeekRecord::line(facts), "3 sessions \u00B7 1 h 30 held");
    EXPECT_EQ(WeekRecord::line({1, 45, 1}), "1 session \u00B7 45 min held \u00B7 1 finished");
    EXPECT_EQ(WeekRecord::line({}), std::nullopt);
}

TEST(NextAskTest, DecidesAndWritesItsTitle)
{
    using K = NextAsk::Settle::Kind;
    EXPECT_EQ(NextAsk::decide(at(9, 0), at(8, 0), true, utc()), (NextAsk::Settle{K::arm, at(9, 0)}));
    EXPECT_EQ(NextAsk::decide(at(9, 0), at(9, 30), true, utc()).kind, K::keep);
    EXPECT_EQ(NextAsk::decide(at(9, 0), at(9, 30, 0, 5), true, utc()).kind, K::clear);
    EXPECT_EQ(NextAsk::decide(std::nullopt, at(9, 0), true, utc()).kind, K::none);
    EXPECT_EQ(NextAsk::decide(at(9, 0), at(8, 0), false, utc()).kind, K::off);
    FakeLocaleFormats locale;
    EXPECT_EQ(NextAsk::title(NextAsk::timeLabel(at(9, 0), utc(), locale)), "It\u2019s 9:00 AM, the time you picked.");
}

TEST(SchedulerTest, ReadsPlannedTimes)
{
    const std::pair<const char*, std::optional<int>> cases[] = {{"9:30", 570}, {"09:30", 570}, {"9:5", 545}, {"9::30", 570}, {"23:59", 1439},
        {"24:00", std::nullopt}, {"9:60", std::nullopt}, {"-1:30", std::nullopt}, {"9", std::nullopt}, {"9:30:00", std::nullopt},
        {"9.30", std::nullopt}, {" 9:30", std::nullopt}, {"9:30 ", std::nullopt}, {"", std::nullopt}, {"+9:30", std::nullopt}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(Scheduler::minutes(text), expected) << text;
    FakeLocaleFormats locale;
    EXPECT_EQ(Scheduler::clockLabel("14:05", locale), "2:05 PM");
    EXPECT_EQ(Scheduler::clockLabel("14.05", locale), std::nullopt);
}

TEST(SchedulerTest, DueWithinTwentyMinutesOnceByTextOrder)
{
    const std::vector<Scheduler::Upcoming> items{{"a", "Essay", "14:00"}, {"b", "Mail", "10:00"}, {"c", "Later", "15:00"}, {"d", "None", std::nullopt},
        {"e", "Bad", "14.00"}};
    auto dueAt = [&](WallTime now, std::set<std::string> fired = {}) {
        std::vector<std::string> ids;
        for (const auto& d : Scheduler::due(now, [](WallTime t) { return Scheduler::localMinutes(t, utc()); }, items, fired, 20))
            ids.push_back(d.commitmentId);
        return ids;
    };
    EXPECT_EQ(dueAt(at(13, 59)), std::vector<std::string>{});
    EXPECT_EQ(dueAt(at(14, 0)), std::vector<std::string>{"a"});
    EXPECT_EQ(dueAt(at(14, 20, 59)), std::vector<std::string>{"a"});
    EXPECT_EQ(dueAt(at(14, 21)), std::vector<std::string>{});
    EXPECT_EQ(dueAt(at(14, 5), {"a@14:00"}), std::vector<std::string>{});
    // "10:00" sorts before "9:55" as text.
    const std::vector<Scheduler::Upcoming> two{{"x", "Nine", "9:55"}, {"y", "Ten", "10:00"}};
    const auto both = Scheduler::due(at(10, 5), [](WallTime t) { return Scheduler::localMinutes(t, utc()); }, two, {}, 20);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].commitmentId, "y");
}

TEST(PickTimeTest, FiveMinuteChoicesUntilHalfPastEleven)
{
    EXPECT_EQ(PickTime::roundedUp(at(10, 7, 30), utc()), at(10, 10));
    EXPECT_EQ(PickTime::roundedUp(at(10, 5), utc()), at(10, 5));
    EXPECT_EQ(PickTime::roundedUp(at(10, 5, 20), utc()), at(10, 10));
    EXPECT_EQ(PickTime::roundedUp(at(23, 28), utc()), at(23, 30));
    EXPECT_EQ(PickTime::inAnHour(at(22, 31), utc()), std::nullopt);
    EXPECT_EQ(PickTime::inAnHour(at(10, 7), utc()), at(11, 10));
    EXPECT_EQ(PickTime::chooseRange(at(23, 26), utc()), (PickTime::Range{at(23, 30), at(23, 30)}));
    EXPECT_EQ(PickTime::chooseRange(at(23, 31), utc()), std::nullopt);
    EXPECT_EQ(PickTime::laterToday(at(16, 0), utc()), at(18, 0));
    EXPECT_EQ(PickTime::laterToday(at(17, 30), utc()), at(19, 30));
    EXPECT_EQ(PickTime::laterToday(at(21, 45), utc()), std::nullopt);
}

TEST(DueReminderTest, PlansTheTimesStillAhead)
{
    const std::vector<Scheduler::Upcoming> items{{"a", "  Essay \n", "9:30"}, {"past", "Past", "9:00"}, {"now", "Now", "9:10"},
        {"run", "Running", "11:00"}, {"blank", "   ", "12:00"}, {"late", "Late", "24:00"}, {"dot", "Dot", "9.30"}, {"none", "None", std::nullopt}};
    const auto plan = DueReminder::plan(items, std::string("run"), at(9, 10), utc(), [](const std::string& t) { return "<" + t + ">"; });
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0], (DueReminder{"a", "Essay", "Planned for <9:30>.", at(9, 30)}));
    EXPECT_EQ(plan[0].id(), "zelkor.due.a");
    const auto minutesSince1970 = duration_cast<minutes>(at(9, 30).time_since_epoch()).count();
    EXPECT_EQ(plan[0].signature(), std::to_string(minutesSince1970) + "|Essay|Planned for <9:30>.");
}
