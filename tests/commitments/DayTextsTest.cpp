/*
 * Unit tests for the pure helpers behind the daily notifications. They cover the bounded median of
 * recent times, the morning, evening and week texts, the next-ask decision and title, parsing of
 * planned clock times, the due window, the five-minute pick times and the due-reminder plan. Every
 * instant is built in UTC by dayAt, and the zone is passed explicitly, so the results do not
 * depend on the machine's zone.
 */
#include "FakeLocaleFormats.h"
#include "commitments/DayRhythm.h"
#include "commitments/DueReminder.h"
#include "commitments/NextAsk.h"
#include "commitments/Scheduler.h"

#include <date/tz.h>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const date::time_zone* utcZone() { return date::locate_zone("UTC"); }

// 2026-03-04 (a Wednesday) at a clock time, UTC.
WallTime dayAt(int h, int m, int s = 0, int day = 4)
{
    // Midnight of the given day plus the clock time, cast to WallTime's resolution.
    return time_point_cast<WallTime::duration>(date::sys_days{date::year{2026} / 3 / day} + hours(h) + minutes(m) + seconds(s));
}

} // namespace

TEST(DayRhythmTest, BoundedMedianOfRecentTimes)
{
    // Both values lie above the 540 ceiling, so the result clamps to 540.
    EXPECT_EQ(DayRhythm::bounded({600, 610}, 420, 540), 540);
    // Of four values the lower middle one, 520, is returned, not the mean 530 of the two middles.
    EXPECT_EQ(DayRhythm::bounded({500, 520, 540, 560}, 420, 540), 520);
    // The outlier only shifts which value sits in the middle: sorted 610, 620, 630, 1500 gives
    // 620.
    EXPECT_EQ(DayRhythm::bounded({1500, 610, 620, 630}, 420, 540), 620);
    // All three lie below the 420 floor, so the result is raised to 420.
    EXPECT_EQ(DayRhythm::bounded({370, 380, 390}, 420, 540), 420);
    // Sixteen values: the first two (low) drop out.
    std::vector<int> sixteen{0, 0};
    for (int i = 0; i < 14; ++i) sixteen.push_back(600 + i);
    // Only the last fourteen count: 600 to 613 has middles 606 and 607, and the lower is returned.
    // Had the zeros been kept, the answer would be 605.
    EXPECT_EQ(DayRhythm::bounded(sixteen, 0, 540), 606);
    // An empty list yields 0 rather than failing.
    EXPECT_EQ(DayRhythm::median({}), 0);
}

TEST(DayRhythmTest, MorningEveningAndWeekTexts)
{
    EXPECT_EQ(MorningInvitation::text(std::nullopt), (MorningInvitation::Text{"Morning.", "What's the work today?"}));
    // A bound changes both the title and the body.
    EXPECT_EQ(MorningInvitation::text("10:30 AM"), (MorningInvitation::Text{"Clear until 10:30 AM.", "What's the work?"}));

    EXPECT_EQ(EveningLine::count(1), "1");
    // 3 is spelled out while 1 and 12 stay as digits.
    EXPECT_EQ(EveningLine::count(3), "Three");
    EXPECT_EQ(EveningLine::count(12), "12");
    // Items are joined with commas and a final "and", without a comma before it.
    EXPECT_EQ(EveningLine::list({"A", "B", "C"}), "A, B and C");
    EXPECT_EQ(EveningLine::list({"A", "B"}), "A and B");

    using S = EveningLine::Session;
    // A single session names its title, minutes and outcome: completed reads "done" and stopped
    // reads "had to stop".
    EXPECT_EQ(EveningLine::body({S{"Essay outline", 45, "completed"}}), "Essay outline, 45 min, done.");
    EXPECT_EQ(EveningLine::body({S{"Essay", 0, "stopped"}}), "Essay, 0 min, had to stop.");
    // Two or more sessions give a count and a total instead: 60 + 5 minutes is written "1 h 5".
    EXPECT_EQ(EveningLine::body({S{"A", 60, "progressed"}, S{"B", 5, "stopped"}}), "Two sessions, 1 h 5.");
    // The four sessions total 130 minutes, written "2 h 10". The zero-minute missed one is still
    // counted, and only the completed ones are named as finished.
    EXPECT_EQ(EveningLine::body({S{"Essay", 60, "completed"}, S{"Mail", 40, "stopped"}, S{"Slides", 30, "completed"}, S{"Zero", 0, "missed"}}),
        "Four sessions, 2 h 10. Essay and Slides finished.");

    // The week begins on Monday 2026-03-02.
    EXPECT_EQ(WeekRecord::weekStart(dayAt(15, 0), utcZone()), dayAt(0, 0, 0, 2));
    EXPECT_EQ(WeekRecord::weekStart(dayAt(15, 0, 0, 8), utcZone()), dayAt(0, 0, 0, 2)); // Sunday
    // The 23:59 session falls on the day before the week starts and is left out, taking its 120
    // minutes and its completion with it. The other three count, the abandoned one included, for
    // 30 + 60 + 0 = 90 minutes and none finished.
    const std::vector<WeekRecord::Session> sessions{{dayAt(23, 59, 0, 1), 120, "completed"}, {dayAt(9, 0, 0, 2), 30, "progressed"},
        {dayAt(10, 0), 60, "stopped"}, {dayAt(11, 0), 0, "abandoned"}};
    const auto facts = WeekRecord::facts(sessions, dayAt(15, 0), utcZone());
    EXPECT_EQ(facts, (WeekRecord::Facts{3, 90, 0}));
    // 90 minutes prints as "1 h 30", and a zero finished count drops the last part.
    EXPECT_EQ(WeekRecord::line(facts), "3 sessions \u00B7 1 h 30 held");
    EXPECT_EQ(WeekRecord::line({1, 45, 1}), "1 session \u00B7 45 min held \u00B7 1 finished");
    // All-zero facts give no line at all.
    EXPECT_EQ(WeekRecord::line({}), std::nullopt);
}

TEST(NextAskTest, DecidesAndWritesItsTitle)
{
    using K = NextAsk::Settle::Kind;
    // A booking still ahead is armed with its time. A passed booking is kept on the same day and
    // cleared on a later one, and no booking gives none.
    EXPECT_EQ(NextAsk::decide(dayAt(9, 0), dayAt(8, 0), true, utcZone()), (NextAsk::Settle{K::arm, dayAt(9, 0)}));
    EXPECT_EQ(NextAsk::decide(dayAt(9, 0), dayAt(9, 30), true, utcZone()).kind, K::keep);
    EXPECT_EQ(NextAsk::decide(dayAt(9, 0), dayAt(9, 30, 0, 5), true, utcZone()).kind, K::clear);
    EXPECT_EQ(NextAsk::decide(std::nullopt, dayAt(9, 0), true, utcZone()).kind, K::none);
    // With notifications off the result is off, even for a booking still ahead.
    EXPECT_EQ(NextAsk::decide(dayAt(9, 0), dayAt(8, 0), false, utcZone()).kind, K::off);
    FakeLocaleFormats locale;
    EXPECT_EQ(NextAsk::title(NextAsk::timeLabel(dayAt(9, 0), utcZone(), locale)), "It\u2019s 9:00 AM, the time you picked.");
}

TEST(SchedulerTest, ReadsPlannedTimes)
{
    // One- or two-digit hours, one-digit minutes and even a doubled colon are accepted. Hours must
    // be 0 to 23 and minutes 0 to 59. A sign, surrounding space, a seconds part or another
    // separator is refused.
    const std::pair<const char*, std::optional<int>> cases[] = {{"9:30", 570}, {"09:30", 570}, {"9:5", 545}, {"9::30", 570}, {"23:59", 1439},
        {"24:00", std::nullopt}, {"9:60", std::nullopt}, {"-1:30", std::nullopt}, {"9", std::nullopt}, {"9:30:00", std::nullopt},
        {"9.30", std::nullopt}, {" 9:30", std::nullopt}, {"9:30 ", std::nullopt}, {"", std::nullopt}, {"+9:30", std::nullopt}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(Scheduler::minutes(text), expected) << text;
    FakeLocaleFormats locale;
    // The label uses the fake locale's 12-hour form, and text that does not parse gives no label.
    EXPECT_EQ(Scheduler::clockLabel("14:05", locale), "2:05 PM");
    EXPECT_EQ(Scheduler::clockLabel("14.05", locale), std::nullopt);
}

TEST(SchedulerTest, DueWithinTwentyMinutesOnceByTextOrder)
{
    // Items without a time, or with an unparsable one, are never due.
    const std::vector<Scheduler::Upcoming> items{{"a", "Essay", "14:00"}, {"b", "Mail", "10:00"}, {"c", "Later", "15:00"}, {"d", "None", std::nullopt},
        {"e", "Bad", "14.00"}};
    // Returns the due ids at now, reading local minutes in UTC, with an optional set of
    // already-fired keys and a 20-minute window.
    auto dueAt = [&](WallTime now, std::set<std::string> fired = {}) {
        std::vector<std::string> ids;
        for (const auto& d : Scheduler::due(now, [](WallTime t) { return Scheduler::localMinutes(t, utcZone()); }, items, fired, 20))
            ids.push_back(d.commitmentId);
        return ids;
    };
    // The window opens at 14:00 and, counted in whole minutes, still holds at 14:20:59; 14:21 is
    // out.
    EXPECT_EQ(dueAt(dayAt(13, 59)), std::vector<std::string>{});
    EXPECT_EQ(dueAt(dayAt(14, 0)), std::vector<std::string>{"a"});
    EXPECT_EQ(dueAt(dayAt(14, 20, 59)), std::vector<std::string>{"a"});
    EXPECT_EQ(dueAt(dayAt(14, 21)), std::vector<std::string>{});
    // A fired key is the id, "@" and the planned text; a matching key blocks a second
    // announcement.
    EXPECT_EQ(dueAt(dayAt(14, 5), {"a@14:00"}), std::vector<std::string>{});
    // "10:00" sorts before "9:55" as text.
    const std::vector<Scheduler::Upcoming> two{{"x", "Nine", "9:55"}, {"y", "Ten", "10:00"}};
    // Both are due at 10:05, since 9:55 plus the 20-minute window reaches 10:15.
    const auto both = Scheduler::due(dayAt(10, 5), [](WallTime t) { return Scheduler::localMinutes(t, utcZone()); }, two, {}, 20);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].commitmentId, "y");
}

TEST(PickTimeTest, FiveMinuteChoicesUntilHalfPastEleven)
{
    // Rounds up to the next five-minute mark: an exact mark stays, and any seconds past it move to
    // the next one.
    EXPECT_EQ(PickTime::roundedUp(dayAt(10, 7, 30), utcZone()), dayAt(10, 10));
    EXPECT_EQ(PickTime::roundedUp(dayAt(10, 5), utcZone()), dayAt(10, 5));
    EXPECT_EQ(PickTime::roundedUp(dayAt(10, 5, 20), utcZone()), dayAt(10, 10));
    EXPECT_EQ(PickTime::roundedUp(dayAt(23, 28), utcZone()), dayAt(23, 30));
    // 22:31 plus an hour rounds to 23:35, past the last choice at 23:30, so there is none.
    EXPECT_EQ(PickTime::inAnHour(dayAt(22, 31), utcZone()), std::nullopt);
    EXPECT_EQ(PickTime::inAnHour(dayAt(10, 7), utcZone()), dayAt(11, 10));
    // At 23:26 the range shrinks to the single 23:30 choice; past 23:30 there is no range.
    EXPECT_EQ(PickTime::chooseRange(dayAt(23, 26), utcZone()), (PickTime::Range{dayAt(23, 30), dayAt(23, 30)}));
    EXPECT_EQ(PickTime::chooseRange(dayAt(23, 31), utcZone()), std::nullopt);
    // Later today means two hours ahead; 21:45 plus two hours passes 23:30, so there is none.
    EXPECT_EQ(PickTime::laterToday(dayAt(16, 0), utcZone()), dayAt(18, 0));
    EXPECT_EQ(PickTime::laterToday(dayAt(17, 30), utcZone()), dayAt(19, 30));
    EXPECT_EQ(PickTime::laterToday(dayAt(21, 45), utcZone()), std::nullopt);
}

TEST(DueReminderTest, PlansTheTimesStillAhead)
{
    // Only "a" survives the plan. 9:00 has passed, 9:10 equals now, "run" is the running
    // commitment, and the blank title, 24:00, the dotted time and the missing time are all
    // refused.
    const std::vector<Scheduler::Upcoming> items{{"a", "  Essay \n", "9:30"}, {"past", "Past", "9:00"}, {"now", "Now", "9:10"},
        {"run", "Running", "11:00"}, {"blank", "   ", "12:00"}, {"late", "Late", "24:00"}, {"dot", "Dot", "9.30"}, {"none", "None", std::nullopt}};
    // The label function wraps the time text in angle brackets, showing exactly which string
    // reached the body.
    const auto plan = DueReminder::plan(items, std::string("run"), dayAt(9, 10), utcZone(), [](const std::string& t) { return "<" + t + ">"; });
    ASSERT_EQ(plan.size(), 1u);
    // The title is trimmed of its spaces and newline.
    EXPECT_EQ(plan[0], (DueReminder{"a", "Essay", "Planned for <9:30>.", dayAt(9, 30)}));
    EXPECT_EQ(plan[0].id(), "zelkor.due.a");
    const auto minutesSince1970 = duration_cast<minutes>(dayAt(9, 30).time_since_epoch()).count();
    // The signature joins the trigger in whole minutes since the epoch, the title and the body
    // with bars, so a change to any one of them changes it.
    EXPECT_EQ(plan[0].signature(), std::to_string(minutesSince1970) + "|Essay|Planned for <9:30>.");
}
