/*
 * Unit tests of the demo window on a test main queue, whose virtual clock decides when the delayed
 * demo starts. make puts a program name in front of the arguments and builds the window on the
 * fixture's display options, text scale, appearance and defaults. The tests cover the framed and
 * bare forms, how the delay argument is read, reuse of the window on a second show, the keys that
 * hide it, and destroying it before the delay has passed.
 */
#include "app/DemoWindow.h"

#include "demo/LoopDriver.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"

#include "FakeDisplayOptions.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class DemoWindowTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    FakeUserDefaults defaults;
    TextScale textScale;
    // Declared after display, so display is already built when it is handed to appearance.
    Appearance appearance{display};

    std::unique_ptr<DemoWindow> make(std::vector<std::string> arguments)
    {
        // The parser sees the arguments after a program name, as in a real command line.
        arguments.insert(arguments.begin(), "zelkor");
        return std::make_unique<DemoWindow>(LoopDemoView::Host{queue, queue.clock(), display, textScale, appearance}, std::move(arguments),
            defaults);
    }
};

TEST_F(DemoWindowTest, FramedWindowWaitsForTheDelay)
{
    auto demo = make({"--demo-loop-delay", "2.5"});
    auto* window = demo->show();
    EXPECT_EQ(window->windowTitle(), "Zelkor loop");
    EXPECT_EQ(window->size(), QSize(880, 566));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(demo->demo(), nullptr);
    queue.advanceBy(2.4s);
    EXPECT_EQ(demo->demo(), nullptr);
    // The demo is absent at 2.4 seconds and starts once the full 2.5 seconds have passed.
    queue.advanceBy(0.1s);
    ASSERT_NE(demo->demo(), nullptr);
    EXPECT_EQ(demo->demo()->options().framing, LoopDemo::Framing::desktop);
}

TEST_F(DemoWindowTest, UnusableDelaysPlayAtOnce)
{
    // A zero, negative, suffixed or infinite delay starts the demo on show, without the queue
    // advancing at all.
    for (const char* delay : {"0", "-3", "2s", "inf"}) {
        auto demo = make({"--demo-loop-delay", delay});
        demo->show();
        EXPECT_NE(demo->demo(), nullptr) << delay;
    }
}

TEST_F(DemoWindowTest, HugeDelayIsHeldToTenMinutes)
{
    auto demo = make({"--demo-loop-delay", "1e300"});
    demo->show();
    // A delay of 1e300 is held to 600 seconds: nothing at 599, started at 600.
    queue.advanceBy(599s);
    EXPECT_EQ(demo->demo(), nullptr);
    queue.advanceBy(1s);
    EXPECT_NE(demo->demo(), nullptr);
}

TEST_F(DemoWindowTest, BareFormFillsItsSize)
{
    auto demo = make({"--demo-loop-bare"});
    auto* window = demo->show();
    EXPECT_EQ(window->size(), QSize(1440, 900));
    ASSERT_NE(demo->demo(), nullptr);
    EXPECT_EQ(demo->demo()->options().framing, LoopDemo::Framing::bare);
    EXPECT_EQ(demo->demo()->options().fit, QSizeF(1440, 900));
}

TEST_F(DemoWindowTest, SecondShowReusesTheWindowUnchanged)
{
    auto demo = make({});
    auto* first = demo->show();
    // Turning the bare default on between shows does not reshape the window: the first show's 880
    // by 566 stands.
    defaults.set("ZelkorDemoLoopBare", true);
    EXPECT_EQ(demo->show(), first);
    EXPECT_EQ(first->size(), QSize(880, 566));
}

TEST_F(DemoWindowTest, EscapeAndControlWHideAndShowBringsItBack)
{
    auto demo = make({});
    auto* window = demo->show();
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Hiding also stops the demo, not just the window.
    EXPECT_FALSE(demo->demo()->running());
    EXPECT_EQ(demo->show(), window);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DemoWindowTest, ClosingTheWindowLeavesNothingToRun)
{
    auto demo = make({"--demo-loop-delay", "3"});
    demo->show();
    demo.reset();
    // Time passes the 3-second delay after the window is gone; nothing of it may still run.
    queue.advanceBy(10s);
}

} // namespace
