/*
 * Tests the session display helpers in SessionUI and SessionClock against sessions built at one
 * fixed start time. The cases cover elapsed and countdown text, active time with pauses and stuck
 * time taken out, state and pause badges, outcome labels, control splits, short minute strings and
 * workspace lines. The two helpers in the anonymous namespace build every fixture as an offset
 * from kStart, so each expected value is plain arithmetic on those offsets.
 */
#include "session/SessionClock.h"
#include "session/SessionUI.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Palette::Color;
using SessionUI::Ink;
using SessionUI::LiveClock;

namespace {

const WallTime kStart = WallTime{} + std::chrono::hours(24 * 20000); // a fixed day in 2024

// A session that started at kStart with a planned length (or none).
SessionView::Active session(std::optional<std::chrono::minutes> planned = 25min, std::string state = "active")
{
    SessionView::Active s;
    s.sessionId = "s1";
    s.state = std::move(state);
    s.actualStart = kStart;
    // Without a planned length both plannedStart and plannedEnd stay unset; the count-up test
    // depends on that to get nullopt from every countdown reader.
    if (planned) {
        s.plannedStart = kStart;
        s.plannedEnd = kStart + *planned;
    }
    return s;
}

// Both offsets count from kStart. A missing `to` leaves resumedAt unset, which makes this an open
// pause that is still running.
SessionView::PauseSpan pause(std::chrono::seconds from, std::optional<std::chrono::seconds> to,
                             std::optional<std::string> reason = std::nullopt)
{
    SessionView::PauseSpan p;
    p.at = kStart + from;
    if (to) p.resumedAt = kStart + *to;
    p.reason = std::move(reason);
    return p;
}

} // namespace

// With actualStart cleared, every reader gives its empty result: a dash, nullopt or zero. A
// planned end still being set makes no difference.
TEST(SessionUITest, BeforeTheStartThereIsNoClock)
{
    auto s = session();
    s.actualStart.reset();
    const WallTime now = kStart + 10min;
    EXPECT_EQ(SessionUI::elapsed(s, now), "\u2013");
    EXPECT_EQ(SessionUI::barCountdown(s, now), std::nullopt);
    EXPECT_EQ(SessionUI::liveClock(s, now), std::nullopt);
    EXPECT_EQ(SessionUI::timeIn(s, now), std::nullopt);
    EXPECT_EQ(SessionUI::activeElapsedMs(s, now), 0);
    EXPECT_EQ(SessionClock::remainingMs(s, now), std::nullopt);
}

// Worked case: 10 min wall time minus the closed 2–4 min pause gives 8 min active. That leaves 25
// − 8 = 17 min, which is a fraction of 17/25. In these cases the third LiveClock flag is true only
// past the planned end, and the fourth is false only without a planned length.
TEST(SessionUITest, PausesStopTheClock)
{
    auto s = session(25min);
    s.pauses = {pause(2min, 4min)};
    const WallTime now = kStart + 10min;
    EXPECT_EQ(SessionUI::activeElapsedMs(s, now), 8 * 60000);
    EXPECT_EQ(SessionUI::liveClock(s, now), (LiveClock{"17:00", "left", false, true}));
    EXPECT_EQ(SessionUI::timeIn(s, now), "8 min in");
    EXPECT_DOUBLE_EQ(*SessionUI::remainingFraction(s, now), 17.0 / 25);

    s.pauses = {pause(2min, std::nullopt)}; // still open: the active time stands still
    EXPECT_EQ(SessionUI::activeElapsedMs(s, kStart + 10min), 2 * 60000);
    // An open pause freezes active time at its start. Moving now from 10 to 50 minutes still gives
    // 2 minutes.
    EXPECT_EQ(SessionUI::activeElapsedMs(s, kStart + 50min), 2 * 60000);
    s.pauses = {pause(5min, 3min)}; // resumed before it began: counts nothing
    EXPECT_EQ(SessionUI::activeElapsedMs(s, now), 10 * 60000);
}

// late is 28:05 after the start, so 3:05 past the 25-minute plan. overtimeMinutes counts only
// whole minutes, so 40 s over gives nullopt, while barCountdown still shows the seconds.
TEST(SessionUITest, PastThePlannedEnd)
{
    const auto s = session(25min);
    const WallTime late = kStart + 25min + 3min + 5s;
    EXPECT_EQ(SessionUI::barCountdown(s, late), "+3:05");
    EXPECT_EQ(SessionUI::liveClock(s, late), (LiveClock{"+3:05", "over", true, true}));
    EXPECT_EQ(SessionUI::overtimeMinutes(s, late), 3);
    EXPECT_EQ(SessionUI::remainingFraction(s, late), 0.0);
    const WallTime justOver = kStart + 25min + 40s;
    EXPECT_EQ(SessionUI::overtimeMinutes(s, justOver), std::nullopt);
    EXPECT_EQ(SessionUI::barCountdown(s, justOver), "+0:40");
}

// Elapsed text adds an hour field only from 3600 s on. 3599 s is 59:59, and 3723 s is 1 h 2 min 3
// s.
TEST(SessionUITest, WithoutAPlannedLengthTheClockCountsUp)
{
    const auto s = session(std::nullopt);
    const WallTime now = kStart + 3600s;
    EXPECT_EQ(SessionUI::liveClock(s, now), (LiveClock{"1:00:00", "so far", false, false}));
    EXPECT_EQ(SessionUI::elapsed(s, kStart + 3599s), "59:59");
    EXPECT_EQ(SessionUI::elapsed(s, kStart + 3723s), "1:02:03");
    EXPECT_EQ(SessionUI::remainingFraction(s, now), std::nullopt);
    EXPECT_EQ(SessionUI::timeIn(s, now), std::nullopt);
    EXPECT_EQ(SessionUI::overtimeMinutes(s, now), std::nullopt);
    EXPECT_EQ(SessionClock::committedLengthMs(s), std::nullopt);
}

// Stuck time is the recorded stuckMs plus the open span since stuckAt. At 10 min that is 60000 + 2
// min = 3 min, so active time is 10 − 3 = 7 min.
TEST(SessionUITest, StuckTimeIsNotActiveTime)
{
    auto s = session(25min);
    s.stuckMs = 60000;
    s.stuckAt = kStart + 8min;
    const WallTime now = kStart + 10min;
    EXPECT_EQ(SessionUI::stuckMs(s, now), 3 * 60000);
    EXPECT_EQ(SessionUI::activeElapsedMs(s, now), 7 * 60000);
    s.stuckAt = kStart + 20min; // in the future (clock skew): adds nothing
    s.stuckMs = -5000;          // and a negative record counts as 0
    EXPECT_EQ(SessionUI::stuckMs(s, now), 0);
    // A NaN record with no stuckAt removes nothing, so active time is the full 10 minutes.
    s.stuckMs = std::nan("");
    s.stuckAt.reset();
    EXPECT_EQ(SessionUI::activeElapsedMs(s, now), 10 * 60000);
    s.stuckMs = 3600e3; // more stuck than elapsed: never below 0
    EXPECT_EQ(SessionUI::activeElapsedMs(s, now), 0);
}

// The state lookup is case-sensitive. "Active" and the unlisted "interrupted" both fall through to
// their upper-cased text in text3. The three start-up states share one label.
TEST(SessionUITest, StateAndPauseBadges)
{
    const std::tuple<const char*, const char*, Color> states[] = {
        {"active", "IN SESSION", Color::accentInk},        {"possible_drift", "CHECK IN", Color::overInk},
        {"drift_confirmed", "OFF TRACK", Color::wasteInk}, {"stuck", "STUCK", Color::overInk},
        {"recovering", "RECOVERING", Color::accentInk},    {"paused", "PAUSED", Color::overInk},
        {"preparing", "STARTING", Color::text3},           {"ready", "STARTING", Color::text3},
        {"starting", "STARTING", Color::text3},            {"Active", "ACTIVE", Color::text3},
        {"interrupted", "INTERRUPTED", Color::text3},
    };
    // Streaming the state name into the failure message shows which table row broke.
    for (const auto& [state, label, color] : states) EXPECT_EQ(SessionUI::stateInk(state), (Ink{label, color})) << state;

    // The badge reads the reason of the last pause, the open "locked" one, not the earlier "idle"
    // one.
    auto s = session(25min, "paused");
    s.pauses = {pause(1min, 2min, "idle"), pause(3min, std::nullopt, "locked")};
    EXPECT_EQ(SessionUI::pausedBadge(s), (Ink{"PAUSED \u00B7 your screen locked", Color::overInk}));
    s.pauses.back().reason = "slept";
    EXPECT_EQ(SessionUI::pausedBadge(s).label, "PAUSED \u00B7 your Mac slept");
    s.pauses.back().reason = "idle";
    EXPECT_EQ(SessionUI::pausedBadge(s).label, "PAUSED \u00B7 no activity");
    // A "user" reason and a missing reason both give the plain label with no suffix.
    s.pauses.back().reason = "user";
    EXPECT_EQ(SessionUI::pausedBadge(s).label, "PAUSED");
    s.pauses.back().reason.reset();
    EXPECT_EQ(SessionUI::pausedBadge(s).label, "PAUSED");
    s.stuckAt = kStart; // stuck wins over the pause reason
    EXPECT_EQ(SessionUI::pausedBadge(s), (Ink{"PAUSED \u00B7 Clock held, still protected", Color::overInk}));
    auto active = session(25min, "active");
    active.pauses = {pause(1min, std::nullopt, "locked")};
    EXPECT_EQ(SessionUI::pausedBadge(active).label, "IN SESSION"); // only a paused state names its reason
}

// Outcome labels are case-sensitive too. "Completed" is shown unchanged in text3 instead of
// mapping to "Done".
TEST(SessionUITest, OutcomesControlsAndCompactMinutes)
{
    EXPECT_EQ(SessionUI::outcomeMeta("completed"), (Ink{"Done", Color::accentInk}));
    EXPECT_EQ(SessionUI::outcomeMeta("small_progress"), (Ink{"A little", Color::text2}));
    EXPECT_EQ(SessionUI::outcomeMeta("blocked"), (Ink{"Blocked", Color::overInk}));
    EXPECT_EQ(SessionUI::outcomeMeta("abandoned"), (Ink{"Let it go", Color::text3}));
    EXPECT_EQ(SessionUI::outcomeMeta("Completed"), (Ink{"Completed", Color::text3}));

    using enum SessionControl;
    using Split = SessionUI::ControlSplit;
    // The flag is true for every listed state except "interrupted" and the wrongly cased "Active".
    // "stuck" and "completing" offer no controls at all.
    EXPECT_EQ(SessionUI::controlSplit("active"), (Split{{pause, stuck}, true}));
    EXPECT_EQ(SessionUI::controlSplit("paused"), (Split{{resume}, true}));
    EXPECT_EQ(SessionUI::controlSplit("interrupted"), (Split{{resume}, false}));
    EXPECT_EQ(SessionUI::controlSplit("stuck"), (Split{{}, true}));
    EXPECT_EQ(SessionUI::controlSplit("completing"), (Split{{}, true}));
    EXPECT_EQ(SessionUI::controlSplit("Active"), (Split{{}, false}));

    // From 60 minutes on, hours are shown with the minutes written out even when zero: 60 becomes
    // 1h0m and 125 becomes 2h5m.
    EXPECT_EQ(SessionUI::shortMinutes(59), "59m");
    EXPECT_EQ(SessionUI::shortMinutes(60), "1h0m");
    EXPECT_EQ(SessionUI::shortMinutes(125), "2h5m");
}

TEST(SessionUITest, WorkspaceLines)
{
    // The merge keeps first-seen order and drops a name that differs only by case from one already
    // taken, keeping the first spelling.
    EXPECT_EQ(SessionUI::workspaceNames({"Safari", "Notes"}, {"safari", "Figma"}),
              (std::vector<std::string>{"Safari", "Notes", "Figma"}));
    auto s = session();
    // A session with no expected apps has no context line.
    EXPECT_EQ(SessionUI::contextLine(s), std::nullopt);
    s.expectedApps = {"Figma", "Notes", "Slack", "Mail"};
    s.expectedSites = {"docs.example", "figma.com"};
    // Only the first three apps are listed, and the expected sites do not appear.
    EXPECT_EQ(SessionUI::contextLine(s), "Workspace: Figma, Notes, Slack");
    // Live lists replace the session's own lists and are merged with the same case-insensitive
    // dedupe, so "docs" folds into "Docs".
    EXPECT_EQ(SessionUI::contextLine(s, {"Docs"}, {"docs", "Terminal"}), "Workspace: Docs, Terminal");
    EXPECT_EQ(SessionUI::contextLine(s, {}, {}), "Workspace: Figma, Notes, Slack"); // nothing live: the session's
    // Any type with planned and addedThisSession vectors can serve as the live source. A null
    // pointer falls back to the session's apps.
    struct Live {
        std::vector<std::string> planned, addedThisSession;
    } live{{"Docs"}, {}};
    EXPECT_EQ(SessionUI::contextLine(s, &live), "Workspace: Docs");
    EXPECT_EQ(SessionUI::contextLine(s, static_cast<const Live*>(nullptr)), "Workspace: Figma, Notes, Slack");
}
