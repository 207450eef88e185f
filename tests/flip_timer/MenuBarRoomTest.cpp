/*
 * Tests the menu-bar room in three layers. MenuBarReading::room turns menu frames and status-item
 * frames into the free room on each side of a screen's centre or notch. MenuBarSweep reads those
 * frames through a fake accessibility source, with a deadline on the item reads. MenuBarRoom runs
 * sweeps on a serial queue, delivers their results on the main queue, folds repeated requests
 * together, and sweeps again on app activation, screen changes and a shelf timer. The fixture
 * holds the serial queue, so each test decides when queued sweeps run.
 */
#include "flip_timer/MenuBarRoom.h"
#include "flip_timer/MenuBarSweep.h"

#include "FakeMenuBarAX.h"
#include "FakeRunningApps.h"
#include "FakeScreenInfo.h"
#include "InlineSerialQueue.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using Half = MenuBarRoom::Half;
using Frames = std::vector<ScreenRect>;

namespace {

// y of a frame in the primary screen's 24-point band, counted down.
constexpr double kRoomBandY = 4;

// Wraps frames as a successful read of kind frames.
MenuBarRead roomFrames(Frames frames) { return {MenuBarRead::Kind::frames, std::move(frames)}; }

} // namespace

TEST(MenuBarReadingTest, RoomOfAScreen)
{
    // The plain screen's visible frame is 24 points shorter than its frame, which is its band.
    // Both notched screens are inset by 32, but only notched has a notch width (200).
    const BarGeometry::Screen plain{"p", {0, 0, 1440, 900}, {0, 0, 1440, 876}, 0, std::nullopt};
    const BarGeometry::Screen notched{"n", {0, 0, 1440, 900}, {0, 0, 1440, 868}, 32, 200.0};
    const BarGeometry::Screen insetNoNotch{"i", {0, 0, 1440, 900}, {0, 0, 1440, 868}, 32, 30.0};
    // A second screen to the right, its top 100 points below the primary's.
    const BarGeometry::Screen second{"s", {1440, -100, 1000, 900}, {1440, -100, 1000, 876}, 0, std::nullopt};
    struct Case {
        const char* name;
        BarGeometry::Screen screen;
        MenuBarReading reading;
        FlipFit::Room expected;
    };
    for (const Case& c : {
             // Worked numbers on the plain screen: the centre is 720, so a menu ending at 300
             // leaves 420, and an item at 1000 leaves 280. With the notch spanning 620 to 820, the
             // left room is 320 and an item at 1200 leaves 380. An item at 500 to 520 leaves 200
             // on the left and 720 on the right. On the second screen the centre is 1940, so 1441
             // and 2439 each leave 499. Frames at y 104 belong to the second screen's band, not
             // the first's.
             Case{"one menu ending at 300: 720 - 300", plain, {Frames{{0, kRoomBandY, 300, 16}}, std::nullopt, {}}, {420, std::nullopt}},
             Case{"menus and items on a plain screen",
                  plain,
                  {Frames{{0, kRoomBandY, 300, 16}}, Frames{{1000, kRoomBandY, 20, 16}, {1100, kRoomBandY, 20, 16}}, {}},
                  {420, 280}},
             Case{"an item behind the notch takes no room",
                  notched,
                  {Frames{{0, 4, 300, 16}}, Frames{{700, 4, 30, 16}, {1200, 4, 20, 16}}, {}},
                  {320, 380}},
             Case{"a menu past the notch's left end gives 0, never less",
                  notched,
                  {Frames{{0, 4, 700, 16}}, Frames{{1200, 4, 20, 16}}, {}},
                  {0, 380}},
             Case{"an item left of the centre limits the left room",
                  plain,
                  {Frames{{0, 4, 100, 16}}, Frames{{500, 4, 20, 16}}, {}},
                  {200, 720}},
             Case{"an inset without a notch width knows nothing",
                  insetNoNotch,
                  {Frames{{0, 4, 300, 16}}, Frames{{1200, 4, 20, 16}}, {}},
                  {std::nullopt, std::nullopt}},
             Case{"another screen's frames are not in this band",
                  plain,
                  {Frames{{1500, 104, 300, 16}}, Frames{{2300, 104, 20, 16}}, {}},
                  {std::nullopt, std::nullopt}},
             Case{"the second screen reads its own band",
                  second,
                  {Frames{{0, 4, 300, 16}, {1440, 104, 1, 16}}, Frames{{2439, 104, 1, 16}}, {}},
                  {499, 499}},
             Case{"nothing read", plain, {}, {std::nullopt, std::nullopt}},
         }) {
        // 900 is the primary screen's height, against which the downward y of each frame is placed
        // in a screen's band.
        EXPECT_EQ(c.reading.room(c.screen, 900), c.expected) << c.name;
    }
}

TEST(MenuBarSweepTest, SweepsAndTheirFailures)
{
    // TestMainQueue stands in as the clock, so the time spent reading advances only when advanceBy
    // is called.
    TestMainQueue clock;
    FakeMenuBarAX ax;
    ax.running = {1, 2, 3};
    // Menus come from pid 1 alone, while items are gathered across every running pid in order. Pid
    // 2 contributes none.
    ax.menus[1] = roomFrames({{0, 4, 50, 16}});
    ax.items[1] = roomFrames({{1000, 4, 20, 16}});
    ax.items[3] = roomFrames({{1100, 4, 20, 16}});
    EXPECT_EQ(MenuBarSweep::menus(ax), (Frames{{0, 4, 50, 16}}));
    EXPECT_EQ(MenuBarSweep::items(ax, clock), (Frames{{1000, 4, 20, 16}, {1100, 4, 20, 16}}));

    ax.items[2] = {MenuBarRead::Kind::blocked, {}};
    EXPECT_FALSE(MenuBarSweep::items(ax, clock)) << "one blocked read blocks the sweep";
    ax.items.erase(2);

    // A slow reader past the deadline: the items half counts as blocked.
    ax.onExtras = [&](std::int32_t pid) {
        // Once pid 2's read pushes the total past the deadline, the items half fails. Three reads
        // of 0.3 s stay under it, so the deadline lies between 0.9 s and 1.01 s.
        if (pid == 2) clock.advanceBy(1.01s);
    };
    EXPECT_FALSE(MenuBarSweep::items(ax, clock));
    ax.onExtras = [&](std::int32_t) { clock.advanceBy(0.3s); };
    EXPECT_TRUE(MenuBarSweep::items(ax, clock)) << "0.9 s in all is within the deadline";
    ax.onExtras = nullptr;

    // An empty menu frame list counts as a failed sweep, the same as having no front app.
    ax.menus[1] = roomFrames({});
    EXPECT_FALSE(MenuBarSweep::menus(ax)) << "an empty menu bar";
    ax.front.reset();
    EXPECT_FALSE(MenuBarSweep::menus(ax));
    ax.isTrusted = false;
    EXPECT_FALSE(MenuBarSweep::items(ax, clock));
}

class MenuBarRoomTest : public ::testing::Test {
protected:
    // Sweeps are held, so queued work waits until runSweeps. Pid 1 has a menu ending at 300 and an
    // item at 1200. Every onChange is logged as "change".
    MenuBarRoomTest()
    {
        sweeps.held = true;
        ax.menus[1] = roomFrames({{0, 4, 300, 16}});
        ax.items[1] = roomFrames({{1200, 4, 20, 16}});
        room->onChange = [this] { events.push_back("change"); };
    }

    // Runs the sweeps queued so far and brings their results back.
    void runSweeps()
    {
        sweeps.release();
        // Held again, so any sweep queued while results are delivered waits for the next
        // runSweeps.
        sweeps.held = true;
        queue.runUntilIdle();
    }

    TestMainQueue queue;
    InlineSerialQueue sweeps;
    FakeMenuBarAX ax;
    FakeRunningApps apps;
    FakeScreenInfo screens;
    // The main queue also serves as the clock. The room sits in a unique_ptr so a test can destroy
    // it while a sweep is still pending.
    std::unique_ptr<MenuBarRoom> room = std::make_unique<MenuBarRoom>(ax, sweeps, queue, queue, apps, screens);
    std::vector<std::string> events;
};

TEST_F(MenuBarRoomTest, WishesWhileOneRunsFoldIntoOneFollowUp)
{
    // Only the first request queues a sweep. Requests made while it is pending, of either half,
    // fold into one follow-up sweep of both halves, and their callbacks wait for that follow-up.
    room->measure(Half::menus, [this] { events.push_back("first"); });
    room->measure(Half::menus, [this] { events.push_back("second"); });
    room->measure(Half::menus);
    room->measure(Half::items, [this] { events.push_back("third"); });
    EXPECT_EQ(sweeps.waiting(), 1u);
    sweeps.release();
    sweeps.held = true;
    // The first sweep reads only the half it was asked for.
    EXPECT_EQ(ax.menuReads, 1);
    EXPECT_EQ(ax.extrasReads, 0);
    queue.runUntilIdle();
    // The follow-up is one sweep of both halves.
    EXPECT_EQ(sweeps.waiting(), 1u);
    // onChange fires before the callbacks of the sweep that produced the result.
    EXPECT_EQ(events, (std::vector<std::string>{"change", "first"}));
    runSweeps();
    EXPECT_EQ(ax.menuReads, 2);
    EXPECT_EQ(ax.extrasReads, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "first", "change", "second", "third"}));
    EXPECT_EQ(sweeps.waiting(), 0u);
}

TEST_F(MenuBarRoomTest, AHalfLeavesTheOtherUntouched)
{
    room->measure(Half::both);
    runSweeps();
    const auto itemsAt = room->itemsAt();
    const auto items = room->reading().items;
    ASSERT_TRUE(items);

    queue.advanceBy(1s);
    ax.menus[1] = roomFrames({{0, 4, 100, 16}});
    ax.items[1] = roomFrames({{900, 4, 20, 16}});
    room->measure(Half::menus);
    runSweeps();
    // A menus-only sweep replaces the menu frames and menusAt but keeps the items and itemsAt.
    // reading().at moves with every sweep.
    EXPECT_EQ(room->reading().menus, (Frames{{0, 4, 100, 16}}));
    EXPECT_EQ(room->reading().items, items);
    EXPECT_EQ(room->itemsAt(), itemsAt);
    EXPECT_EQ(room->menusAt(), queue.now());
    EXPECT_EQ(room->reading().at, queue.now());

    queue.advanceBy(1s);
    const auto menusAt = room->menusAt();
    ax.items[1] = {MenuBarRead::Kind::blocked, {}};
    room->measure(Half::items);
    runSweeps();
    // A blocked items read leaves the items absent rather than keeping the older frames.
    EXPECT_FALSE(room->reading().items) << "an absent sweep replaces the earlier frames";
    EXPECT_EQ(room->reading().menus, (Frames{{0, 4, 100, 16}}));
    EXPECT_EQ(room->menusAt(), menusAt);
    EXPECT_EQ(room->reading().at, queue.now());
}

TEST_F(MenuBarRoomTest, TriggersAndTheShelfTimer)
{
    // start sweeps both halves.
    room->start();
    runSweeps();
    EXPECT_EQ(ax.menuReads, 1);
    EXPECT_EQ(ax.extrasReads, 1);

    apps.activate(AppInstance{2, "org.example.editor", "Editor"});
    runSweeps();
    EXPECT_EQ(ax.menuReads, 2);
    // Activating another app re-reads only the menus, while a screen change reads both halves.
    EXPECT_EQ(ax.extrasReads, 1) << "a new frontmost application reads its menus only";

    screens.changed().notify();
    runSweeps();
    EXPECT_EQ(ax.menuReads, 3);
    EXPECT_EQ(ax.extrasReads, 2);

    room->shelfIsUp(false); // no timer: nothing to stop
    // Repeated calls with true keep a single timer, which fires within 12 s and sweeps once.
    room->shelfIsUp(true);
    room->shelfIsUp(true);
    EXPECT_TRUE(room->shelfTimerRuns());
    queue.advanceBy(12s);
    runSweeps();
    EXPECT_EQ(ax.menuReads, 4) << "one timer, not two";
    room->shelfIsUp(false);
    EXPECT_FALSE(room->shelfTimerRuns());
    // Once the shelf is down, 24 s pass without another sweep.
    queue.advanceBy(24s);
    runSweeps();
    EXPECT_EQ(ax.menuReads, 4);
}

TEST_F(MenuBarRoomTest, ASweepFinishingAfterTheRoomIsGoneDoesNothing)
{
    room->measure(Half::both, [this] { events.push_back("then"); });
    // The room is destroyed while its sweep is still held, so the sweep's result must reach
    // neither the callback nor onChange.
    room.reset();
    runSweeps();
    EXPECT_TRUE(events.empty());
}
