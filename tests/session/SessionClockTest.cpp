/*
 * Pins down the pure rules for session controls and session time. It checks which controls each
 * state allows, the words each control sends, and the state each one implies. It also checks how
 * remaining minutes, minutes over, pauses, stuck time and labels follow from a SessionView::Active
 * and a moment. Most cases start from hourLong, and leavingMs picks the moment at which a given
 * time remains, so boundaries can be hit to the millisecond.
 */
#include "session/SessionClock.h"
#include "session/SessionControl.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using C = SessionControl;
namespace Controls = SessionControls;

namespace {

// A fixed moment keeps every case independent of the real clock.
const WallTime kStart = WallTime(sys_days{year{2026} / March / 3} + hours{9});

// A session planned for an hour from kStart and begun then.
SessionView::Active hourLong()
{
    SessionView::Active a;
    a.state = "active";
    a.plannedStart = kStart;
    a.plannedEnd = kStart + hours{1};
    a.actualStart = kStart;
    return a;
}

// The plan ends at kStart + 1h, so the returned moment leaves exactly remainingMs; a negative
// value lands after the end.
WallTime leavingMs(double remainingMs) { return kStart + hours{1} - duration_cast<system_clock::duration>(duration<double, std::milli>(remainingMs)); }

} // namespace

TEST(SessionControlTest, ControlsAllowedPerState)
{
    struct Case {
        const char* state;
        std::vector<C> allowed;
    };
    for (const Case& c : {
             // State names must match exactly. Active, an empty string and the non-running states
             // allow nothing, and interrupted allows resume but not end.
             Case{"active", {C::pause, C::stuck, C::end}},
             Case{"possible_drift", {C::stuck, C::end}},
             Case{"drift_confirmed", {C::pause, C::end}},
             Case{"stuck", {C::end}},
             Case{"recovering", {C::end}},
             Case{"paused", {C::resume, C::end}},
             Case{"interrupted", {C::resume}},
             Case{"preparing", {}},
             Case{"completing", {}},
             Case{"completed", {}},
             Case{"Active", {}},
             Case{"", {}},
         }) {
        EXPECT_EQ(Controls::allowed(c.state), c.allowed) << c.state;
    }
}

TEST(SessionControlTest, WireWordsAndImpliedStates)
{
    struct Case {
        C control;
        const char* raw;
        const char* eventType;
        const char* implied;
    };
    // The wire word and the event type differ for stuck and end, so both maps are checked, and
    // stateImplied leads from the event type back to the same state.
    for (const Case& c : {Case{C::pause, "pause", "pause", "paused"}, Case{C::resume, "resume", "resume", "active"}, Case{C::stuck, "stuck", "report_stuck", "stuck"},
             Case{C::end, "end", "end_session", "completing"}}) {
        EXPECT_EQ(Controls::rawValue(c.control), c.raw);
        EXPECT_EQ(Controls::fromRaw(c.raw), c.control);
        EXPECT_EQ(Controls::eventType(c.control), c.eventType);
        EXPECT_EQ(Controls::impliedState(c.control), c.implied);
        EXPECT_EQ(Controls::stateImplied(c.eventType), c.implied);
    }
    // fromRaw is case-sensitive.
    EXPECT_EQ(Controls::fromRaw("Pause"), std::nullopt);
    EXPECT_EQ(Controls::stateImplied("clarify_action"), "recovering");
    EXPECT_EQ(Controls::stateImplied("context_resumed"), "active");
    // Event types that are not controls imply states of their own, and complete implies none.
    EXPECT_EQ(Controls::stateImplied("complete"), std::nullopt);
}

TEST(SessionClockTest, MinutesLeftAndOverAtTheBoundaries)
{
    struct Case {
        double remainingMs;
        std::optional<int> left;
        std::optional<int> over;
    };
    for (const Case& c : {
             // minutesLeft rounds up (60001 → 2, 1 → 1) and floors at 0. minutesOver stays empty
             // until a full minute past the end, then counts whole minutes rounded down (−119999 →
             // 1, −120000 → 2).
             Case{3600000, 60, std::nullopt},
             Case{60001, 2, std::nullopt},
             Case{60000, 1, std::nullopt},
             Case{1, 1, std::nullopt},
             Case{0, 0, std::nullopt},
             Case{-59999, 0, std::nullopt},
             Case{-60000, 0, 1},
             Case{-119999, 0, 1},
             Case{-120000, 0, 2},
         }) {
        const WallTime now = leavingMs(c.remainingMs);
        // ASSERT_NEAR because leavingMs converts through a double duration.
        ASSERT_NEAR(*SessionClock::remainingMs(hourLong(), now), c.remainingMs, 1e-6);
        EXPECT_EQ(SessionClock::minutesLeft(hourLong(), now), c.left) << c.remainingMs;
        EXPECT_EQ(SessionClock::minutesOver(hourLong(), now), c.over) << c.remainingMs;
    }
}

TEST(SessionClockTest, PausesAndStuckTimeMoveTheEndLater)
{
    auto a = hourLong();
    // The second pause has no end, so it runs up to the moment asked about.
    a.pauses = {{kStart + minutes{10}, kStart + minutes{15}, std::nullopt}, {kStart + minutes{50}, std::nullopt, "locked"}};
    a.stuckMs = 60000;
    // At 10:05: 65 min of wall time, 5 + 15 paused, 1 stuck: 44 worked.
    EXPECT_EQ(SessionClock::remainingMs(a, kStart + minutes{65}), 16 * 60000.0);
    a.stuckAt = kStart + minutes{64}; // stuck again since 10:04
    EXPECT_EQ(SessionClock::remainingMs(a, kStart + minutes{65}), 17 * 60000.0);
}

TEST(SessionClockTest, WhilePausedTheTimeLeftDoesNotDependOnTheClockAtAll)
{
    // Moments to the nanosecond where subtracting two long spans in floating
    // point would differ in the last bit ten minutes apart.
    const WallTime start{std::chrono::nanoseconds(1'767'261'600'861'425'548)};
    auto a = hourLong();
    a.plannedStart = start;
    a.plannedEnd = start + hours{1};
    a.actualStart = start;
    a.pauses = {{start + nanoseconds(1'500'820'096'753), std::nullopt, std::nullopt}};
    const WallTime now = a.pauses[0].at + nanoseconds(900'067'760'436);
    const auto left = SessionClock::remainingMs(a, now);
    ASSERT_TRUE(left);
    EXPECT_EQ(SessionClock::remainingMs(a, now + minutes{10}), left) << "exactly, not nearly";
    // Thirty hours later, still inside the open pause, the value is identical.
    EXPECT_EQ(SessionClock::remainingMs(a, now + hours{30}), left);
}

TEST(SessionClockTest, NoClockWithoutARealStartOrAPositiveLength)
{
    // Without an actual start the committed length still exists, but remaining time, minutes left
    // and minutes over do not.
    auto notBegun = hourLong();
    notBegun.actualStart.reset();
    EXPECT_EQ(SessionClock::committedLengthMs(notBegun), 3600000.0);
    EXPECT_EQ(SessionClock::remainingMs(notBegun, kStart), std::nullopt);
    EXPECT_EQ(SessionClock::minutesLeft(notBegun, kStart), std::nullopt);
    EXPECT_EQ(SessionClock::minutesOver(notBegun, kStart + hours{2}), std::nullopt);

    auto empty = hourLong();
    // A zero or negative length gives no committed length and no clock.
    empty.plannedEnd = kStart;
    EXPECT_EQ(SessionClock::committedLengthMs(empty), std::nullopt);
    empty.plannedEnd = kStart - minutes{1};
    EXPECT_EQ(SessionClock::remainingMs(empty, kStart), std::nullopt);
    auto unplanned = hourLong();
    unplanned.plannedStart.reset();
    EXPECT_EQ(SessionClock::committedLengthMs(unplanned), std::nullopt);
}

TEST(SessionClockTest, HoursAndMinutesLabel)
{
    // Under an hour the label is minutes alone, negative values included; from 60 on it is hours
    // and minutes with a space.
    for (const auto& [minutes, label] : std::vector<std::pair<int, std::string>>{{45, "45m"}, {0, "0m"}, {-5, "-5m"}, {59, "59m"}, {60, "1h 0m"}, {61, "1h 1m"}, {125, "2h 5m"}}) {
        EXPECT_EQ(SessionClock::longLabel(minutes), label);
    }
}
