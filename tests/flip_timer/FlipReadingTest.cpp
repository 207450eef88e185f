/*
 * Tests what the flip clock reads from a session, when that reading next changes, when moment
 * cards fire, and where a moment card is placed. Every session starts at one fixed wall time, and
 * times are given as millisecond offsets from it. FlipReadings is checked across the end of an
 * hour-long session, without a planned length, while paused or held, and in states that show
 * nothing. FlipMoments is checked over a series of remaining times, and FlipDock with fixed
 * rectangles.
 */
#include "flip_timer/FlipDock.h"
#include "flip_timer/FlipMoments.h"
#include "flip_timer/FlipReadings.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using Caption = FlipReading::Caption;
using Light = FlipReading::Light;
using Cards = std::array<std::string, 4>;

namespace {

// A fixed start keeps every expected time an exact offset.
const WallTime kFlipStart = WallTime(sys_days{year{2026} / March / 3} + hours{9});

// Fractional milliseconds are cast to the system clock's tick, so sub-tick parts are truncated.
WallTime flipAt(double ms) { return kFlipStart + duration_cast<system_clock::duration>(duration<double, std::milli>(ms)); }

// Without a length, the planned start and end stay unset, which is the "so far" case.
SessionView::Active flipSession(std::optional<minutes> planned)
{
    SessionView::Active a;
    a.sessionId = "s1";
    a.state = "active";
    a.actualStart = kFlipStart;
    if (planned) {
        a.plannedStart = kFlipStart;
        a.plannedEnd = kFlipStart + *planned;
    }
    return a;
}

} // namespace

// A fresh session is made for each case. The minutes round up: 30 s left still reads 1, and an
// hour left reads 60 for its first full minute. At the end the caption is time's up with the over
// light, but `over` stays false until a full minute has passed.
TEST(FlipReadingTest, ReadingsAroundTheEnd)
{
    const double hour = 3600000;
    struct Case {
        const char* name;
        double atMs; // from the start of an hour-long session
        Caption caption;
        int minutes;
        Light light;
        bool over;
        Cards cards;
        std::optional<double> nextInMs;
    };
    // At 59 s over, the next change is 1 s away: the step to +1. Eleven hours over would be 660
    // minutes, but the cards stop at +959.
    for (const Case& c : {
             Case{"30 s left", hour - 30000, Caption::left, 1, Light::running, false, {"", "0", "0", "1"}, 30000},
             Case{"an hour left", 0, Caption::left, 60, Light::running, false, {"", "1", "0", "0"}, 60000},
             Case{"0 ms left", hour, Caption::timesUp, 0, Light::over, false, {"", "0", "0", "0"}, 60000},
             Case{"59 s over", hour + 59000, Caption::timesUp, 0, Light::over, false, {"", "0", "0", "0"}, 1000},
             Case{"60 s over", hour + 60000, Caption::over, 1, Light::over, true, {"+", "0", "0", "1"}, 60000},
             Case{"11 h over", hour + 11 * hour, Caption::over, 599, Light::over, true, {"+", "9", "5", "9"}, 60000},
         }) {
        const auto s = flipSession(minutes{60});
        const auto reading = FlipReadings::from(s, flipAt(c.atMs));
        ASSERT_TRUE(reading) << c.name;
        EXPECT_EQ(reading->caption, c.caption) << c.name;
        EXPECT_EQ(reading->minutes, c.minutes) << c.name;
        EXPECT_EQ(reading->light, c.light) << c.name;
        EXPECT_EQ(reading->over, c.over) << c.name;
        EXPECT_FALSE(reading->heldFrom) << c.name;
        EXPECT_EQ(reading->cards(), c.cards) << c.name;
        const auto next = FlipReadings::nextChange(s, flipAt(c.atMs));
        ASSERT_TRUE(next) << c.name;
        const double inMs = duration<double, std::milli>(*next - flipAt(c.atMs)).count();
        EXPECT_NEAR(inMs, *c.nextInMs, 0.01) << c.name;
    }
}

// The minutes round down here: 125 s reads 2, and the next change comes at 180 s, when the reading
// becomes 3.
TEST(FlipReadingTest, SoFarWithoutACommittedLength)
{
    const auto s = flipSession(std::nullopt);
    const auto reading = FlipReadings::from(s, flipAt(125000));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->caption, Caption::soFar);
    EXPECT_EQ(reading->minutes, 2);
    EXPECT_EQ(reading->light, Light::running);
    EXPECT_EQ(*FlipReadings::nextChange(s, flipAt(125000)), flipAt(180000));
}

// The pause starts at minute 48, so the reading stays at 60 − 48 = 12 and remembers the caption it
// had before. Neither a paused nor a held session has a next change.
TEST(FlipReadingTest, PausedAndHeldStandStill)
{
    auto paused = flipSession(minutes{60});
    paused.pauses.push_back({flipAt(48 * 60000), std::nullopt, std::nullopt});
    const auto reading = FlipReadings::from(paused, flipAt(50 * 60000));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->caption, Caption::paused);
    EXPECT_EQ(reading->light, Light::paused);
    EXPECT_EQ(reading->heldFrom, Caption::left);
    EXPECT_EQ(reading->minutes, 12);
    EXPECT_FALSE(FlipReadings::nextChange(paused, flipAt(50 * 60000)));

    auto held = flipSession(minutes{60});
    held.stuckAt = flipAt(1000);
    const auto heldReading = FlipReadings::from(held, flipAt(2000));
    ASSERT_TRUE(heldReading);
    EXPECT_EQ(heldReading->caption, Caption::held);
    EXPECT_EQ(heldReading->light, Light::paused);
    EXPECT_FALSE(FlipReadings::nextChange(held, flipAt(2000)));
}

// No session, a session without an actual start, and each listed state other than "active" give no
// reading and no next change.
TEST(FlipReadingTest, NoReadingBeforeTheStartOrAfterTheEnd)
{
    EXPECT_FALSE(FlipReadings::from(std::nullopt, kFlipStart));
    auto unstarted = flipSession(minutes{25});
    unstarted.actualStart.reset();
    EXPECT_FALSE(FlipReadings::from(unstarted, kFlipStart));
    for (const char* state : {"completing", "completed", "abandoned", "missed", "ended", "preparing", "ready", "starting"}) {
        auto s = flipSession(minutes{25});
        s.state = state;
        EXPECT_FALSE(FlipReadings::from(s, kFlipStart)) << state;
        EXPECT_FALSE(FlipReadings::nextChange(s, kFlipStart)) << state;
    }
}

// Only moving across 5:00 left fires five-left, and a drop straight to 4:00 does not. A session of
// 5 minutes or less never fires it. Once time's up has fired, an extension back above 5:00 does
// not fire either moment again.
TEST(FlipMomentsTest, FiveLeftAndTimesUp)
{
    const double l5 = 300000;
    const double l25 = 1500000;
    struct Case {
        const char* name;
        std::optional<double> length;
        std::vector<double> remaining; // observations of one session, the first only arms
        std::vector<std::optional<FlipMoments::Moment>> expected;
    };
    using M = FlipMoments::Moment;
    for (const Case& c : {
             Case{"a 25-minute session crossing 5:00", l25, {301000, 299000, 250000}, {std::nullopt, M::fiveLeft, std::nullopt}},
             Case{"a jump past 4:00 fires nothing", l25, {301000, 240000}, {std::nullopt, std::nullopt}},
             Case{"a 5-minute session never fires five-left", l5, {300000, 299000, 250000}, {std::nullopt, std::nullopt, std::nullopt}},
             Case{"time's up, then an extension fires neither again", l25, {1000, -1, 400000, 299000, -1},
                  {std::nullopt, M::timesUp, std::nullopt, std::nullopt, std::nullopt}},
             Case{"no committed length fires nothing", std::nullopt, {1000, -1}, {std::nullopt, std::nullopt}},
         }) {
        FlipMoments moments;
        moments.observe("s1", c.length, c.remaining.front());
        for (std::size_t i = 1; i < c.remaining.size(); ++i)
            EXPECT_EQ(moments.observe("s1", c.length, c.remaining[i]), c.expected[i]) << c.name << " #" << i;
    }
}

// A new session id clears what has fired, and its first observation only arms, even at 1000 ms
// left. Later, 0 ms counts as time's up.
TEST(FlipMomentsTest, ANewSessionForgetsWhatFired)
{
    FlipMoments moments;
    moments.observe("s1", 1500000, 1000);
    EXPECT_EQ(moments.observe("s1", 1500000, -1), FlipMoments::Moment::timesUp);
    EXPECT_FALSE(moments.observe("s2", 1500000, 1000));
    EXPECT_TRUE(moments.fired.empty());
    EXPECT_EQ(moments.observe("s2", 1500000, 0), FlipMoments::Moment::timesUp);
    // Cleared when the clock hid: the first observation after it only arms.
    moments.lastRemainingMs.reset();
    EXPECT_FALSE(moments.observe("s2", 1500000, -5));
}

// The card is centered under the shelf: 620 + 200/2 − 300/2 = 570. Its top is the shelf's y minus
// the card height minus 8: 876 − 80 − 8 = 788.
TEST(FlipDockTest, MomentCardHangsUnderTheShelfInsideTheArea)
{
    const ScreenRect area{0, 0, 1440, 876};
    EXPECT_EQ(FlipDock::momentOrigin({620, 876, 200, 24}, 300, 80, area), (ScreenPoint{570, 788}));
    // Near the right edge it keeps an 8-point margin.
    EXPECT_EQ(FlipDock::momentOrigin({1380, 876, 60, 24}, 300, 80, area), (ScreenPoint{1132, 788}));
    // Taller than the area: the top margin wins.
    EXPECT_EQ(FlipDock::momentOrigin({620, 876, 200, 24}, 300, 1000, area).y, 876 - 1000 - 8);
}
