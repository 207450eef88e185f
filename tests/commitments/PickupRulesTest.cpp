/*
 * Checks the pure pick-up pieces with fixed times. It covers where the rule places an ask and how
 * far its window runs, and how verdicts come from ended sessions and commitments. It also covers
 * how titles and texts are cleaned and worded, and how ledger entries close, record answers and
 * allow re-arming. at() turns a local clock time on a chosen day in a chosen zone into a WallTime,
 * so daylight-saving days can be built in Berlin.
 */
#include "commitments/PickupRule.h"
#include "records/PickupAsk.h"
#include "records/PickupLedger.h"

#include <date/tz.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono;
using State = PickupLedger::Entry::State;

namespace {

const date::time_zone* utc() { return date::locate_zone("UTC"); }
const date::time_zone* berlin() { return date::locate_zone("Europe/Berlin"); }

// 2026-03-02 (a Monday) at a local clock time in `zone`.
WallTime at(int h, int m, int s = 0, ZoneDay::Zone zone = utc(), date::year_month_day day = date::year{2026} / 3 / 2)
{
    const auto local = date::local_days{day} + hours(h) + minutes(m) + seconds(s);
    // choose::earliest takes the first of two repeated autumn times. A time skipped in spring maps
    // to the moment the gap ends.
    return time_point_cast<WallTime::duration>(zone->to_sys(local, date::choose::earliest));
}

PickupRule::Busy busy(WallTime a, WallTime b) { return {a, b}; }

// Wraps the rule with a default working day from minute 540 to 1080, 09:00 to 18:00, in UTC, with
// the calendar read.
std::optional<PickupRule::Ask> ask(WallTime stop, WallTime now, std::vector<PickupRule::Busy> spans = {}, bool calendar = true, int dayStart = 540,
    int dayEnd = 1080, ZoneDay::Zone zone = utc())
{
    return PickupRule::ask(stop, now, spans, calendar, dayStart, dayEnd, zone);
}

} // namespace

// ---- The rule

TEST(PickupRuleTest, PlacesTheAskAfterTheStopInsideTheWorkingDay)
{
    struct Case {
        const char* name;
        WallTime stop, now;
        bool calendar;
        std::optional<PickupRule::Ask> expected;
    };
    // With the calendar read, the ask fires thirty minutes after the stop and its window ends at
    // the close; without it, it fires sixty minutes after with no window. Seconds round up
    // (10:00:20 fires at 10:31), and a stop before 09:00 fires at the open. A late now gives now
    // plus a minute, rounded up (12:00:30 gives 12:02). A stop yesterday, or a fire time landing
    // on 18:00, gives nothing.
    const Case cases[] = {
        {"calendar read", at(10, 0), at(10, 0), true, PickupRule::Ask{at(10, 30), at(18, 0), std::nullopt}},
        {"no calendar", at(10, 0), at(10, 0), false, PickupRule::Ask{at(11, 0), std::nullopt, std::nullopt}},
        {"seconds round up", at(10, 0, 20), at(10, 0, 20), true, PickupRule::Ask{at(10, 31), at(18, 0), std::nullopt}},
        {"before the day opens", at(7, 0), at(7, 0), true, PickupRule::Ask{at(9, 0), at(18, 0), std::nullopt}},
        {"now plus a minute", at(11, 0), at(12, 0, 30), true, PickupRule::Ask{at(12, 2), at(18, 0), std::nullopt}},
        {"stopped yesterday", at(22, 0) - hours(24), at(0, 30), true, std::nullopt},
        {"fire time at the day's close", at(17, 30), at(17, 30), true, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ask(c.stop, c.now, {}, c.calendar), c.expected) << c.name;
}

TEST(PickupRuleTest, MovesOutOfMeetingsAndNeedsTwentyFiveFreeMinutes)
{
    // 10:30 lies in the meeting, so 11:00; the next meeting at 11:20 leaves
    // 20 minutes, so after that one.
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {busy(at(10, 20), at(11, 0))}), (PickupRule::Ask{at(11, 0), at(18, 0), std::nullopt}));
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {busy(at(11, 20), at(11, 50)), busy(at(10, 20), at(11, 0))}),
        (PickupRule::Ask{at(11, 50), at(18, 0), std::nullopt}));
    // Exactly 1500 s is enough and names the meeting; 1499 s is not.
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {busy(at(10, 55), at(12, 0))}), (PickupRule::Ask{at(10, 30), at(10, 55), at(10, 55)}));
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {busy(at(10, 54, 59), at(12, 0))}), (PickupRule::Ask{at(12, 0), at(18, 0), std::nullopt}));
    // A span starting at the fire time contains it; one ending there is dropped.
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {busy(at(10, 30), at(10, 40))})->fireAt, at(10, 40));
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {busy(at(10, 0), at(10, 30))})->fireAt, at(10, 30));
    // A meeting after the close: the window ends with the day, no clear-until.
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {busy(at(18, 30), at(19, 0))}), (PickupRule::Ask{at(10, 30), at(18, 0), std::nullopt}));
}

TEST(PickupRuleTest, BadBoundsGiveNothingAndMidnightIsTheLimit)
{
    // An empty working day, a start below zero and an end past 1440 all give nothing. An end of
    // exactly 1440 lets the window run to the next midnight.
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {}, true, 600, 600), std::nullopt);
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {}, true, -1, 1080), std::nullopt);
    EXPECT_EQ(ask(at(10, 0), at(10, 0), {}, true, 540, 1441), std::nullopt);
    EXPECT_EQ(ask(at(22, 0), at(22, 0), {}, true, 540, 1440), (PickupRule::Ask{at(22, 30), at(0, 0) + hours(24), std::nullopt}));
}

TEST(PickupRuleTest, MergesSpansInAnyOrder)
{
    const auto joined = std::vector<PickupRule::Busy>{busy(at(10, 0), at(11, 0)), busy(at(12, 0), at(12, 30))};
    // Overlapping and touching spans merge into sorted, disjoint spans whatever their input order.
    EXPECT_EQ(PickupRule::merged({busy(at(10, 30), at(11, 0)), busy(at(12, 0), at(12, 30)), busy(at(10, 0), at(10, 30))}), joined);
    EXPECT_EQ(PickupRule::merged({busy(at(10, 0), at(10, 30)), busy(at(10, 30), at(11, 0)), busy(at(12, 0), at(12, 30))}), joined);
}

TEST(PickupRuleTest, FollowsTheClockOnTheDaysItChanges)
{
    // 2026-03-29: Berlin skips 02:00-03:00. A working day opening at 02:30
    // opens at 03:00, the first time after the gap.
    const date::year_month_day spring = date::year{2026} / 3 / 29;
    // A stop at 01:00 plus thirty minutes is 01:30, before the open, so the open decides the fire
    // time.
    const auto early = ask(at(1, 0, 0, berlin(), spring), at(1, 0, 0, berlin(), spring), {}, true, 150, 1080, berlin());
    ASSERT_TRUE(early);
    EXPECT_EQ(early->fireAt, at(3, 0, 0, berlin(), spring));
    // 2026-10-25: 02:00-03:00 happens twice; 02:30 means its first occurrence.
    const date::year_month_day fall = date::year{2026} / 10 / 25;
    const WallTime firstHalfPastTwo = at(2, 30, 0, berlin(), fall);
    const auto late = ask(at(1, 0, 0, berlin(), fall), at(1, 0, 0, berlin(), fall), {}, true, 150, 1080, berlin());
    ASSERT_TRUE(late);
    EXPECT_EQ(late->fireAt, firstHalfPastTwo);
    // A two-hour offset is summer time in Berlin, which shows the first 02:30 was chosen.
    EXPECT_EQ(berlin()->get_info(time_point_cast<seconds>(firstHalfPastTwo)).offset, hours(2));
}

// ---- Verdicts and words

namespace {

PickupAsk::Ended ended(const char* id, const char* state, WallTime when, std::optional<std::string> rightNow = std::nullopt)
{
    return {id, state, when, std::move(rightNow)};
}

PickupAsk::Commitment commitment(const char* id, std::optional<std::string> status, std::string label = "Essay")
{
    // The fields after the label are left empty.
    return {id, std::move(status), std::move(label), std::nullopt, {}};
}

} // namespace

TEST(PickupAskTest, JudgesTheLatestSessionOfTodayPerCommitment)
{
    using V = PickupAsk::Verdict;
    const std::map<std::string, PickupAsk::Commitment> commitments{
        {"a", commitment("a", "active", "  Essay \n")},
        {"done", commitment("done", "completed")},
        {"quit", commitment("quit", "active")},
        {"idle", commitment("idle", "active")},
        {"blank", commitment("blank", "active", "  ")},
        {"live", commitment("live", "completed")},
        {"nostatus", commitment("nostatus", std::nullopt)},
    };
    const std::vector<PickupAsk::Ended> facts{
        ended("a", "progressed", at(14, 0), "outline"), ended("a", "progressed", at(10, 0)), ended("done", "progressed", at(11, 0)),
        ended("quit", "abandoned", at(11, 0)), ended("yesterday", "progressed", at(11, 0) - hours(24)), ended("blank", "progressed", at(11, 0)),
        ended("live", "progressed", at(11, 0)), ended("nostatus", "progressed", at(11, 0))};
    // Judged at 15:00 with idle, gone and live in the id set and live as the current session's
    // commitment. a asks about its later 14:00 session, with the trimmed label and outline. done,
    // quit and nostatus close, and gone closes because it has no commitment. idle, blank,
    // yesterday and live give no verdict.
    const auto verdicts = PickupAsk::verdicts(facts, commitments, {"idle", "gone", "live"}, "live", at(15, 0), utc());
    const std::map<std::string, V> expected{
        {"a", V{V::Kind::ask, at(14, 0), "Essay", "outline"}},
        {"done", V::closed()},
        {"quit", V::closed()},
        {"gone", V::closed()},
        {"nostatus", V::closed()},
    };
    EXPECT_EQ(verdicts, expected);
}

TEST(PickupAskTest, CleansTitlesAndMoves)
{
    // Lines join with a space, and with the flag set, trailing punctuation goes along with the
    // space before it. An em dash becomes an en dash. Text exactly at the limit is kept; 61
    // characters against 60 are cut at a word boundary and end in an ellipsis.
    EXPECT_EQ(PickupAsk::clean("first line\nsecond line !", 80, true), "first line second line");
    EXPECT_EQ(PickupAsk::clean("Done.!", 80, true), "Done");
    EXPECT_EQ(PickupAsk::clean("A \u2014 B", 80, false), "A \u2013 B");
    const std::string sixty(60, 'x');
    EXPECT_EQ(PickupAsk::clean(sixty, 60, false), sixty);
    EXPECT_EQ(PickupAsk::clean(std::string(58, 'x') + " yz", 60, false), std::string(58, 'x') + "\u2026");
    // The day key is the calendar date in the given zone.
    EXPECT_EQ(PickupAsk::dayKey(at(1, 0, 0, utc(), date::year{2026} / 3 / 2), utc()), "2026-03-02");
}

TEST(PickupAskTest, WordsWithAndWithoutClearUntil)
{
    using W = PickupAsk::Words;
    using L = PickupAsk::Line;
    const std::string stop = "You stopped at the intro.";
    // Without a clear-until, the title asks to pick up and the body says where the work stopped.
    // With one, the title names the time and the question moves to the start of the body. Of the
    // three lines, the third asks about the Mac.
    EXPECT_EQ(PickupAsk::words("Essay", "the intro.", std::nullopt),
        (W{L{"Pick up \u201CEssay\u201D?", stop}, L{"Pick up \u201CEssay\u201D?", stop}, L{"Pick up \u201CEssay\u201D on your Mac?", stop}}));
    EXPECT_EQ(PickupAsk::words("Essay", "the intro.", "3:00 PM"),
        (W{L{"Clear until 3:00 PM.", "Pick up \u201CEssay\u201D? " + stop}, L{"Clear until 3:00 PM.", "Pick up \u201CEssay\u201D? " + stop},
            L{"Clear until 3:00 PM.", "Pick up \u201CEssay\u201D on your Mac? " + stop}}));
    // A move of punctuation alone, and an empty clear-until, count as none.
    EXPECT_EQ(PickupAsk::words("Essay", "...", ""),
        (W{L{"Pick up \u201CEssay\u201D?", ""}, L{"Pick up \u201CEssay\u201D?", ""}, L{"Pick up \u201CEssay\u201D on your Mac?", ""}}));
}

// ---- The ledger's operations

namespace {

PickupLedger::Entry entry(const char* id, State state, WallTime stopped, WallTime fire, std::optional<WallTime> closed = std::nullopt)
{
    return {.commitmentId = id, .state = state, .stoppedAt = stopped, .fireAt = fire, .title = "Essay", .closedAt = closed};
}

} // namespace

TEST(PickupLedgerOpsTest, CloseChangesOnlyArmedAsks)
{
    PickupLedger ledger{"2026-03-02",
        {{"a", entry("a", State::armed, at(10, 0), at(10, 30))}, {"w", entry("w", State::withdrawn, at(10, 0), at(10, 30), at(10, 10))},
            {"e", entry("e", State::expired, at(10, 0), at(10, 30), at(11, 0))}}};
    // Only the armed entry is listed. Closing a withdrawn, expired or absent id returns false and
    // keeps any closedAt, while closing the armed one sets the new state and time.
    EXPECT_EQ(ledger.armedIds(), std::set<std::string>{"a"});
    EXPECT_FALSE(ledger.close("w", State::answered, at(12, 0)));
    EXPECT_FALSE(ledger.close("e", State::withdrawn, at(12, 0)));
    EXPECT_FALSE(ledger.close("none", State::withdrawn, at(12, 0)));
    EXPECT_EQ(ledger.asks["w"].closedAt, at(10, 10));
    EXPECT_TRUE(ledger.close("a", State::declined, at(12, 0)));
    EXPECT_EQ(ledger.asks["a"].state, State::declined);
    EXPECT_EQ(ledger.asks["a"].closedAt, at(12, 0));
    EXPECT_TRUE(ledger.armedIds().empty());
}

TEST(PickupLedgerOpsTest, AnswerRecordsWhateverTheState)
{
    PickupLedger ledger{"2026-03-02", {{"d", entry("d", State::declined, at(10, 0), at(10, 30), at(11, 0))}}};
    // answer overwrites a closed entry's state and time. For an unknown id it creates an entry
    // whose stop, fire and close times are all the answer time, with no title.
    ledger.answer("d", State::answered, at(12, 0));
    EXPECT_EQ(ledger.asks["d"].state, State::answered);
    EXPECT_EQ(ledger.asks["d"].closedAt, at(12, 0));

    ledger.answer("new", State::declined, at(13, 0));
    const auto& made = ledger.asks["new"];
    EXPECT_EQ(made, (PickupLedger::Entry{.commitmentId = "new", .state = State::declined, .stoppedAt = at(13, 0), .fireAt = at(13, 0), .closedAt = at(13, 0)}));
    nlohmann::ordered_json json = made;
    // Unset optional fields produce no key in the serialized entry.
    for (const char* key : {"windowEnd", "clearUntil", "move", "registeredFireAt"}) EXPECT_FALSE(json.contains(key)) << key;
}

TEST(PickupLedgerOpsTest, MayArmAgainOnlyAfterAWithdrawalBeforeFiring)
{
    struct Case {
        const char* name;
        std::optional<PickupLedger::Entry> existing;
        WallTime stop;
        bool expected;
    };
    // Re-arming is allowed with no entry, or after a withdrawal strictly before the fire time for
    // a different stop. A withdrawal at the fire time, one without a close time, and any other
    // state all refuse.
    const Case cases[] = {
        {"no entry", std::nullopt, at(11, 0), true},
        {"armed", entry("c", State::armed, at(10, 0), at(10, 30)), at(11, 0), false},
        {"expired", entry("c", State::expired, at(10, 0), at(10, 30), at(11, 0)), at(11, 0), false},
        {"declined", entry("c", State::declined, at(10, 0), at(10, 30), at(10, 40)), at(11, 0), false},
        {"withdrawn without a time", entry("c", State::withdrawn, at(10, 0), at(10, 30)), at(11, 0), false},
        {"withdrawn as it fired", entry("c", State::withdrawn, at(10, 0), at(10, 30), at(10, 30)), at(11, 0), false},
        {"withdrawn a second before", entry("c", State::withdrawn, at(10, 0), at(10, 30), at(10, 29, 59)), at(11, 0), true},
        {"withdrawn, same stop", entry("c", State::withdrawn, at(10, 0), at(10, 30), at(10, 29, 59)), at(10, 0), false},
    };
    for (const auto& c : cases) {
        PickupLedger ledger{"2026-03-02", {}};
        if (c.existing) ledger.asks["c"] = *c.existing;
        EXPECT_EQ(ledger.mayArm("c", c.stop), c.expected) << c.name;
    }
}
