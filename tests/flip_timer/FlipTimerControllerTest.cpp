/*
 * Runs the flip timer controller against fake menu-bar, screen, settings, power, text-measure and
 * panel services, with a test main queue that controls time. Each test starts the controller and
 * then runs the queue, so the first measurement of the menu-bar room can come back before the
 * clock shows. From there, tests move time forward, change the session the controller reads, write
 * placements into the fake settings, and send hover, press and click through the panel host.
 */
#include "flip_timer/FlipTimerController.h"
#include "flip_timer/MenuBarRoom.h"
#include "kit/TextScale.h"

#include "FakeDisplayOptions.h"
#include "FakeFlipTimerPanels.h"
#include "FakeMenuBarAX.h"
#include "FakePowerEvents.h"
#include "FakeRunningApps.h"
#include "FakeScreenInfo.h"
#include "FakeUserDefaults.h"
#include "InlineSerialQueue.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Moment = FlipMoments::Moment;

namespace {

// The same fixed start as the reading tests, so offsets line up.
const WallTime kClockStart = WallTime(std::chrono::sys_days{std::chrono::year{2026} / 3 / 3} + std::chrono::hours{9});

MenuBarRead clockFrames(std::vector<ScreenRect> frames)
{
    return {MenuBarRead::Kind::frames, std::move(frames)};
}

} // namespace

class FlipTimerControllerTest : public ::testing::Test {
protected:
    // Gives the fake accessibility service a menu frame and a status item frame under key 1, so
    // the room has something to measure. The session is an hour long and starts at the wall time.
    // The session callback returns nothing once `live` is false.
    FlipTimerControllerTest()
    {
        queue.setWallTime(kClockStart);
        ax.menus[1] = clockFrames({{0, 4, 300, 16}});
        ax.items[1] = clockFrames({{1200, 4, 20, 16}});
        session.sessionId = "s1";
        session.state = "active";
        session.actualStart = kClockStart;
        session.plannedStart = kClockStart;
        session.plannedEnd = kClockStart + 60min;
        controller.session = [this]() -> std::optional<SessionView::Active> {
            if (!live) return std::nullopt;
            return session;
        };
        controller.openCoach = [this] { ++coachToggles; };
    }

    // Starts with `left` of an hour-long session remaining and lets the
    // first measurement of the band come back.
    void startWith(Seconds left)
    {
        // Moving the start back by (60 min − left) leaves exactly `left` at the queue's wall time.
        session.actualStart = kClockStart - std::chrono::duration_cast<std::chrono::system_clock::duration>(60min - left);
        session.plannedStart = session.actualStart;
        session.plannedEnd = *session.actualStart + 60min;
        controller.start();
        queue.runUntilIdle();
    }

    void place(FlipTimerPlacement placement) { FlipTimerPlacements::set(placement, defaults); }
    FakeFlipTimerPanel& clock() { return *panels.clock; }

    // Members are destroyed in reverse order, so everything that holds the queue is gone before
    // it. `room` and `controller` are declared after every service they are built from.
    TestMainQueue queue; // first: outlives everything that posts to it
    InlineSerialQueue sweeps;
    FakeMenuBarAX ax;
    FakeRunningApps apps;
    FakeScreenInfo screens;
    FakeUserDefaults defaults;
    FakeDisplayOptions display;
    FakePowerEvents power;
    TextScale textScale;
    FakeFlipTextMeasure measure;
    FakeFlipTimerPanels panels;
    MenuBarRoom room{ax, sweeps, queue, queue, apps, screens};
    FlipTimerController controller{{queue, queue, defaults, screens, room, display, textScale, power, measure, panels}};
    SessionView::Active session;
    bool live = true;
    int coachToggles = 0;
};

TEST_F(FlipTimerControllerTest, TheTickIsArmedJustAfterTheShownMinuteChangesAndNeverWhilePaused)
{
    // 12:30 left reads 13. The shown minute changes after 30 s, and the tick follows 10 ms later.
    startWith(12min + 30s);
    ASSERT_TRUE(controller.isVisible());
    EXPECT_EQ(controller.model().reading().minutes, 13);
    EXPECT_TRUE(controller.model().grown());
    queue.advanceBy(30.005s);
    EXPECT_EQ(controller.model().reading().minutes, 13) << "the minute changed at 30 s, but the tick comes 10 ms later";
    queue.advanceBy(0.01s);
    EXPECT_EQ(controller.model().reading().minutes, 12);
    EXPECT_TRUE(controller.ticking());

    // A pause followed by refresh keeps the clock visible but stops the tick.
    session.pauses.push_back({queue.now(), std::nullopt, std::nullopt});
    controller.refresh();
    EXPECT_TRUE(controller.isVisible());
    EXPECT_EQ(controller.model().reading().light, FlipReading::Light::paused);
    EXPECT_FALSE(controller.ticking()) << "a paused clock stands still";
}

TEST_F(FlipTimerControllerTest, FirstAppearanceWaitsForOneFreshMeasurement)
{
    controller.start();
    EXPECT_FALSE(controller.isVisible());
    EXPECT_TRUE(controller.awaitingRoom());
    const int reads = ax.menuReads;
    // While the first measurement is still out, a second refresh must neither start another read
    // nor arm a tick.
    controller.refresh(); // a second refresh while the measurement is out
    EXPECT_FALSE(controller.ticking()) << "no tick while waiting";
    queue.runUntilIdle();
    EXPECT_TRUE(controller.isVisible());
    EXPECT_FALSE(controller.awaitingRoom());
    EXPECT_LE(ax.menuReads - reads, 1) << "the second refresh started no measurement of its own";
}

TEST_F(FlipTimerControllerTest, APlacementSwitchHidesAndTheReturnWaitsForAFreshRoom)
{
    // Switching to the menu-bar placement hides the clock at once, and the panel is ordered out
    // once the shelf has closed, by 0.45 s.
    startWith(30min);
    ASSERT_TRUE(controller.isVisible());
    place(FlipTimerPlacement::menuBar);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_FALSE(controller.model().grown());
    queue.advanceBy(0.45s);
    EXPECT_FALSE(clock().visible) << "ordered out once the shelf closed";

    // Two seconds later the room is too old to use, so returning to the notch waits for exactly
    // one new measurement.
    queue.advanceBy(2s);
    const int reads = ax.menuReads;
    place(FlipTimerPlacement::notch);
    EXPECT_FALSE(controller.isVisible()) << "the room is 2 s old";
    EXPECT_TRUE(controller.awaitingRoom());
    queue.runUntilIdle();
    EXPECT_TRUE(controller.isVisible());
    EXPECT_TRUE(clock().visible);
    EXPECT_EQ(ax.menuReads - reads, 1) << "one measurement";

    defaults.set("SomethingElse", true);
    EXPECT_TRUE(controller.isVisible()) << "another setting changes nothing";
}

TEST_F(FlipTimerControllerTest, TheBlockHidesTheClockAndItsEndBringsItBack)
{
    startWith(30min);
    controller.setBlockUp(true);
    EXPECT_FALSE(controller.isVisible());
    controller.setBlockUp(false);
    queue.runUntilIdle(); // the room is fresh enough, or measured again
    EXPECT_TRUE(controller.isVisible());
}

TEST_F(FlipTimerControllerTest, AFlipIsClearedAfterItsCardsHaveTurned)
{
    struct Case {
        const char* name;
        bool reduceMotion;
        Seconds cleanup;
    };
    // Each case builds its own queue, room, panels and controller, so the flip starts with a clean
    // clock. Each cleanup time is checked 2 ms before and 2 ms after. With reduced motion, the
    // flip clears 0.51 s after it starts.
    for (const Case& c : {Case{"three changed cards: 2 × 90 + 1100 ms", false, 1.28s}, Case{"reduced motion", true, 0.51s}}) {
        TestMainQueue q;
        q.setWallTime(kClockStart);
        MenuBarRoom r{ax, sweeps, q, q, apps, screens};
        FakeFlipTimerPanels p;
        FlipTimerController f{{q, q, defaults, screens, r, display, textScale, power, measure, p}};
        f.reduceMotionOverride = c.reduceMotion;
        auto s = session;
        // 30 s in, 59:30 left reads 60. At 30.01 s it reads 59, so all three digit cards change.
        s.actualStart = kClockStart - 30s; // 59:30 left: "1", "0", "0"
        s.plannedStart = s.actualStart;
        s.plannedEnd = *s.actualStart + 60min;
        f.session = [&s]() -> std::optional<SessionView::Active> { return s; };
        f.start();
        q.runUntilIdle();
        ASSERT_TRUE(f.isVisible()) << c.name;
        EXPECT_FALSE(f.model().flipStart()) << c.name << ": arriving does not flip";
        q.advanceBy(30.01s);
        ASSERT_EQ(f.model().reading().cards(), (FlipTimerModel::Cards{"", "0", "5", "9"})) << c.name;
        ASSERT_TRUE(f.model().flipStart()) << c.name;
        EXPECT_EQ(f.model().previous(), (FlipTimerModel::Cards{"", "1", "0", "0"})) << c.name;
        q.advanceBy(c.cleanup - 0.002s);
        EXPECT_TRUE(f.model().flipStart()) << c.name;
        q.advanceBy(0.004s);
        EXPECT_FALSE(f.model().flipStart()) << c.name;
        EXPECT_FALSE(f.model().previous()) << c.name;
    }
}

TEST_F(FlipTimerControllerTest, HidingAndShowingWithinTheExitKeepsTheWindow)
{
    startWith(30min);
    // Off and back to the notch within 0.2 s, well before the 0.45 s order-out, keeps the same
    // window. It is never ordered out, and only one clock panel is ever made.
    place(FlipTimerPlacement::off);
    queue.advanceBy(0.2s);
    place(FlipTimerPlacement::notch);
    queue.runUntilIdle();
    ASSERT_TRUE(controller.isVisible());
    queue.advanceBy(0.5s);
    EXPECT_TRUE(clock().visible) << "the arrival voided the pending order-out";
    EXPECT_EQ(clock().outs, 0);
    EXPECT_EQ(panels.clocksMade, 1);

    live = false;
    controller.refresh();
    EXPECT_FALSE(controller.isVisible());
}

TEST_F(FlipTimerControllerTest, HoverGrowsAtOnceAndShrinksLater)
{
    startWith(30min);
    const ScreenRect resting = clock().frame();
    ASSERT_FALSE(clock().faces.empty());
    // Hover makes the panel 3 points taller while its top edge (maxY) stays put. Leaving ends a
    // press.
    panels.host.onHover(true);
    EXPECT_TRUE(controller.model().hovering());
    EXPECT_EQ(clock().frame().height, resting.height + 3);
    EXPECT_EQ(clock().frame().maxY(), resting.maxY()) << "the top edge stays";
    panels.host.onPress(true);
    EXPECT_TRUE(controller.model().pressed());
    panels.host.onHover(false);
    EXPECT_FALSE(controller.model().pressed());
    // Coming back at 0.2 s cancels the pending shrink. After the last exit the panel stays grown
    // until 0.35 s and is back to its resting frame by 0.351 s.
    queue.advanceBy(0.2s);
    panels.host.onHover(true); // back before 0.35 s
    queue.advanceBy(0.3s);
    EXPECT_EQ(clock().frame().height, resting.height + 3);
    panels.host.onHover(false);
    queue.advanceBy(0.349s);
    EXPECT_EQ(clock().frame().height, resting.height + 3);
    queue.advanceBy(0.002s);
    EXPECT_EQ(clock().frame(), resting);
    panels.host.onClick();
    EXPECT_EQ(coachToggles, 1);
}

TEST_F(FlipTimerControllerTest, TheCoachCardSuppressesHoverAndMoments)
{
    startWith(30min);
    controller.showMoment(Moment::fiveLeft);
    ASSERT_TRUE(panels.moment && panels.moment->visible);
    panels.host.onHover(true);
    // Showing the coach card ends the hover, fades the moment card out and blocks hovering. A
    // moment that arrives meanwhile is dropped, not queued. Hovering works again once the card is
    // cleared.
    controller.setCoachCard(ScreenRect{500, 500, 300, 200});
    EXPECT_FALSE(controller.model().hovering());
    EXPECT_TRUE(panels.moment->animating) << "the moment card fades";
    panels.moment->finishAnimation();
    EXPECT_FALSE(panels.moment->visible);
    panels.host.onHover(true);
    EXPECT_FALSE(controller.model().hovering());
    controller.showMoment(Moment::timesUp);
    EXPECT_FALSE(panels.moment->visible) << "a moment while the coach card shows is lost";
    controller.setCoachCard(std::nullopt);
    panels.host.onHover(true);
    EXPECT_TRUE(controller.model().hovering());
}

TEST_F(FlipTimerControllerTest, TwoMomentsTwoSecondsApartStayFromTheSecond)
{
    startWith(30min);
    controller.showMoment(Moment::fiveLeft);
    // The card starts fully transparent, 6 points above its target.
    auto& card = *panels.moment;
    EXPECT_EQ(card.alpha, 0);
    EXPECT_EQ(card.animationTarget.y + 6, card.frame().y) << "it slides 6 points down into place";
    card.finishAnimation();
    // The second moment, 2 s later, resets the card's stay. At 5.1 s after it there is no fade
    // yet, and by 5.25 s the card is fading to alpha 0.
    queue.advanceBy(2s);
    controller.showMoment(Moment::timesUp);
    card.finishAnimation();
    EXPECT_EQ(card.moments, (std::vector<Moment>{Moment::fiveLeft, Moment::timesUp}));
    queue.advanceBy(5.1s);
    EXPECT_FALSE(card.animating) << "the first card's stay was voided";
    queue.advanceBy(0.15s);
    ASSERT_TRUE(card.animating);
    EXPECT_EQ(card.animationAlpha, 0);
    card.finishAnimation();
    EXPECT_FALSE(card.visible);
}

TEST_F(FlipTimerControllerTest, ACardShownDuringAnotherFadeStays)
{
    startWith(30min);
    controller.showMoment(Moment::fiveLeft);
    auto& card = *panels.moment;
    card.finishAnimation();
    queue.advanceBy(5.2s);
    ASSERT_TRUE(card.animating);
    // The fade's completion callback is kept and called only after a new moment has been shown.
    // The card must stay visible at full alpha, so a late end of the old fade must not hide the
    // new card.
    auto fadeEnd = card.animationDone; // the fade's end, as a late frame would bring it
    queue.advanceBy(0.2s);
    controller.showMoment(Moment::backOnTask);
    card.finishAnimation();
    if (fadeEnd) fadeEnd();
    EXPECT_TRUE(card.visible);
    EXPECT_EQ(card.alpha, 1);
}

TEST_F(FlipTimerControllerTest, BackOnTaskShowsACardOnlyWhileTheClockRuns)
{
    startWith(30min);
    // Back-on-task is posted, so the queue must run before the card appears. While paused, no
    // further card is added.
    controller.noteBackOnTask();
    queue.runUntilIdle();
    ASSERT_TRUE(panels.moment);
    EXPECT_EQ(panels.moment->moments, (std::vector<Moment>{Moment::backOnTask}));

    session.pauses.push_back({queue.now(), std::nullopt, std::nullopt});
    controller.noteBackOnTask();
    queue.runUntilIdle();
    EXPECT_EQ(panels.moment->moments.size(), 1u) << "paused: nothing";
}

TEST_F(FlipTimerControllerTest, FiveMinutesLeftFiresOnceAsTheClockCrossesIt)
{
    // At 5:20 left, 21 s later the clock has crossed 5:00, which shows exactly one five-left card.
    // The clock panel also gets a non-empty label.
    startWith(5min + 20s);
    queue.advanceBy(21s);
    ASSERT_TRUE(panels.moment);
    EXPECT_EQ(panels.moment->moments, (std::vector<Moment>{Moment::fiveLeft}));
    EXPECT_EQ(clock().label.empty(), false);
}
