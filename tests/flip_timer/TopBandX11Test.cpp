// The top bands on a real X server with a window manager: a top panel (a
// DOCK window with a strut) and none, on one screen and on the display
// split into two monitors, read as the menu-bar room reads them and fitted
// as the clock would fit. Runs on the xcb platform whatever the
// environment says.
#include "flip_timer/FlipFit.h"
#include "flip_timer/MenuBarReading.h"
#include "flip_timer/MenuBarSweep.h"
#include "platform/LiveClock.h"
#include "platform/LiveMenuBarAX.h"
#include "platform/LiveScreenInfo.h"
#include "platform/X11Desktop.h"
#include "platform/X11TopStruts.h"

#include "SpinEventLoop.h"
#include "TestWindow.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Fixed widths are handed to FlipFit::decide, so the chosen step depends only on the room read.
const FlipFit::Widths kBandWidths{60, 10, 40, 8, 6, 8, 8, 4, 6};

// Runs xrandr with the given arguments through TestWindow::run and reports whether the run
// succeeded.
bool bandXrandr(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xrandr"};
    argv.insert(argv.end(), args.begin(), args.end());
    return TestWindow::run(argv);
}

class TopBandX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs a live X connection, and ax has to report trusted.
        ASSERT_TRUE(desktop);
        ASSERT_TRUE(ax.trusted()) << "openbox publishes EWMH facts";
    }

    // What one sweep of both halves reads, and each screen's room from it.
    std::vector<FlipFit::Room> rooms()
    {
        MenuBarReading reading;
        reading.menus = MenuBarSweep::menus(ax);
        reading.items = MenuBarSweep::items(ax, clock);
        const auto all = screens.screens();
        std::vector<FlipFit::Room> out;
        // Each screen's room comes from the same sweep. The first screen's maxY serves as the
        // primary height that downward y is measured from.
        for (const auto& screen : all) out.push_back(reading.room(screen, all.front().frame.maxY()));
        return out;
    }

    // Compares band heights in order. A different number of bands fails at once.
    bool bandHeightsAre(const std::vector<double>& heights)
    {
        const auto bands = ax.bands();
        if (bands.size() != heights.size()) return false;
        for (std::size_t i = 0; i < bands.size(); ++i)
            if (bands[i].height != heights[i]) return false;
        return true;
    }

    std::unique_ptr<X11Desktop> desktop = X11Desktop::connect();
    // struts exists only once the desktop has connected. screens reads the top struts through it
    // on each call.
    std::unique_ptr<X11TopStruts> struts = desktop ? std::make_unique<X11TopStruts>(*desktop) : nullptr;
    LiveScreenInfo screens{[this] { return struts->read(); }};
    LiveMenuBarAX ax{screens, static_cast<std::int32_t>(getpid())};
    LiveClock clock;
};

} // namespace

TEST_F(TopBandX11Test, WithoutAPanelTheTop24PointsAreFree)
{
    // With no panel, the single 1280-wide screen gets the default 24-point band.
    ASSERT_TRUE(bandHeightsAre({24}));
    const auto band = ax.bands().front();
    EXPECT_FALSE(band.panel);
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 1280);
    const auto screen = screens.screens().front();
    EXPECT_EQ(FlipFit::barHeight(screen), 24);
    const auto room = rooms().front();
    // With the centre at 640, the room on each side is 639.
    EXPECT_EQ(room, (FlipFit::Room{639, 639}));
    const auto layout = FlipFit::decide(screen.notchWidth, room, kBandWidths);
    EXPECT_EQ(layout.step, FlipFit::Step::full);
    // The shelf is 140 wide and centred at 640. It fills the 24-point band, with y counted from
    // the bottom of an 800-high screen.
    EXPECT_EQ(FlipFit::shelfFrame(screen, layout), (ScreenRect{640 - 70, 800 - 24, 140, 24}));
}

TEST_F(TopBandX11Test, APanelsStrutIsTheBand)
{
    // A dock panel 30 high across x 0 to 1279, whose strut becomes the band.
    TestWindow panel = TestWindow::dockTop(30, 0, 1279);
    ASSERT_TRUE(panel.ok());
    ASSERT_TRUE(waitFor([this] { return bandHeightsAre({30}); }));
    const auto band = ax.bands().front();
    EXPECT_TRUE(band.panel);
    EXPECT_EQ(band.top, 0);
    // Screen info can lag behind the new strut, so the test spins until its bar height is 30.
    spinUntil([this] { return FlipFit::barHeight(screens.screens().front()) == 30; }, 3000);
    const auto screen = screens.screens().front();
    EXPECT_EQ(screen.visibleFrame.maxY(), 800 - 30);
    EXPECT_EQ(screens.menuBarHeight(), 30);
    const auto room = rooms().front();
    EXPECT_EQ(room, (FlipFit::Room{639, 639}));
    const auto layout = FlipFit::decide(screen.notchWidth, room, kBandWidths);
    EXPECT_EQ(layout.step, FlipFit::Step::full);
    EXPECT_EQ(FlipFit::shelfFrame(screen, layout), (ScreenRect{640 - 70, 800 - 30, 140, 30}));
}

TEST_F(TopBandX11Test, TwoMonitorsGetOneBandEach)
{
    // Splits the display into two 640-wide monitors side by side.
    ASSERT_TRUE(bandXrandr({"--setmonitor", "left", "640/169x800/212+0+0", "screen"}));
    ASSERT_TRUE(bandXrandr({"--setmonitor", "right", "640/169x800/212+640+0", "none"}));
    spinUntil([] { return QGuiApplication::screens().size() == 2; });
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    {
        // A panel over the left monitor alone.
        TestWindow panel = TestWindow::dockTop(30, 0, 639);
        ASSERT_TRUE(panel.ok());
        // The order in which the bands are listed may vary, so either order is accepted.
        EXPECT_TRUE(waitFor([this] { return bandHeightsAre({30, 24}) || bandHeightsAre({24, 30}); }));
        const auto all = screens.screens();
        const auto bands = ax.bands();
        ASSERT_EQ(all.size(), 2u);
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(bands[i].left, all[i].frame.x);
            EXPECT_EQ(bands[i].right, all[i].frame.maxX());
            // Each band spans its monitor, and only the left monitor at x 0 has the panel.
            EXPECT_EQ(bands[i].panel, all[i].frame.x == 0);
        }
        const auto perScreen = rooms();
        ASSERT_EQ(perScreen.size(), 2u);
        // Each monitor is centred 320 from its left edge, so the room on each side is 319.
        for (const auto& room : perScreen) EXPECT_EQ(room, (FlipFit::Room{319, 319}));
        for (const auto& screen : all) EXPECT_EQ(FlipFit::barHeight(screen), screen.frame.x == 0 ? 30 : 24) << screen.name;
    }
    // The monitors are removed only after the panel's scope closes. The test then waits for one
    // screen again, so later tests start from a single screen.
    bandXrandr({"--delmonitor", "right"});
    bandXrandr({"--delmonitor", "left"});
    spinUntil([] { return QGuiApplication::screens().size() == 1; });
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Set before QApplication is constructed, so the xcb platform is used whatever the environment
    // says.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
