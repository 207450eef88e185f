#include "TestDesktopApps.h"
#include "TrackerRig.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

// The tracker on the real window manager of scripts/test-session's virtual
// display, with virtual time for its segments; skipped without a display.
class ActivityTrackerX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
        desktop = std::make_unique<TestDesktopApps>(queue);
        apps = &desktop->apps();
        rig = std::make_unique<TrackerRig>(queue, *apps, "mac-TEST");
        tracker = &rig->tracker;
        tracker->didFinalize = [this](const QueuedActivity& row) { rows.push_back(row); };
        tracker->userId = [] { return std::string("user-1"); };
    }

    bool settle(const std::function<bool()>& done) { return desktop->settle(done); }

    TestMainQueue queue;
    std::unique_ptr<TestDesktopApps> desktop;
    LiveRunningApps* apps = nullptr;
    std::unique_ptr<TrackerRig> rig;
    ActivityTracker* tracker = nullptr;
    std::vector<QueuedActivity> rows;
};

TEST_F(ActivityTrackerX11Test, SwitchingWindowsClosesOneSegmentAndOpensTheNext)
{
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    TestWindow chat("slack", "Slack", "general - Team");
    ASSERT_TRUE(notes.ok() && chat.ok());
    ASSERT_TRUE(desktop->managed({notes.pid(), chat.pid()}));
    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == notes.pid(); }));

    tracker->start();
    ASSERT_TRUE(tracker->current());
    EXPECT_EQ(tracker->current()->bundle, "org.example.Notes");
    queue.advanceBy(25s);

    ASSERT_TRUE(chat.activate());
    ASSERT_TRUE(settle([&] { return tracker->current() && tracker->current()->pid == chat.pid(); }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.app_bundle, "org.example.Notes");
    EXPECT_EQ(rows[0].event.app_name, "Notes");
    EXPECT_EQ(rows[0].event.window_title, "Shopping list");
    EXPECT_EQ(tracker->current()->bundle, "com.tinyspeck.slackmacgap");

    queue.advanceBy(25s);
    tracker->stop();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].event.app_name, "Slack");
    EXPECT_EQ(rows[1].event.window_title, "Slack"); // a chat's window title never leaves
}

TEST_F(ActivityTrackerX11Test, LeavingNoWindowActiveClosesTheSegment)
{
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    ASSERT_TRUE(notes.ok());
    ASSERT_TRUE(desktop->managed({notes.pid()}));
    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(settle([&] { return desktop->frontIs(notes.pid()); }));
    tracker->start();
    queue.advanceBy(25s);

    // Minimised, the only window leaves no window active.
    ASSERT_TRUE(TestWindow::run({"xdotool", "windowminimize", "--sync", std::to_string(notes.window())}));
    ASSERT_TRUE(settle([&] {
        queue.advanceBy(0.1s); // the settles run on virtual time
        return !apps->frontmost();
    }));
    queue.advanceBy(ActivityTracker::kNothingInFrontSettle);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].event.app_bundle, "org.example.Notes");
    EXPECT_FALSE(tracker->current());
}
