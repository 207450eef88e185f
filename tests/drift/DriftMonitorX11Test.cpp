#include "DriftRig.h"
#include "TestDesktopApps.h"
#include "TestWindow.h"

#include <cstdlib>
#include <gtest/gtest.h>

// The monitor's reading of real windows on scripts/test-session's virtual
// display, with virtual time; skipped without a display.
class DriftMonitorX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
        desktop = std::make_unique<TestDesktopApps>(queue);
        rig = std::make_unique<DriftRig>(queue, &desktop->apps());
    }

    TestMainQueue queue;
    std::unique_ptr<TestDesktopApps> desktop;
    std::unique_ptr<DriftRig> rig;
};

TEST_F(DriftMonitorX11Test, ReadsAMusicPlayerAsARuleCatchAndNotesAsClean)
{
    TestWindow player("spotify", "Spotify", "Spotify Premium");
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    ASSERT_TRUE(player.ok() && notes.ok());
    ASSERT_TRUE(desktop->managed({player.pid(), notes.pid()}));
    ASSERT_TRUE(player.activate());
    ASSERT_TRUE(desktop->settle([&] { return desktop->frontIs(player.pid()); }));

    auto& tracker = rig->rig.tracker;
    tracker.start();
    ASSERT_TRUE(tracker.current());
    auto fg = rig->monitor->readForeground();
    ASSERT_TRUE(fg);
    EXPECT_EQ(fg->bundle, "com.spotify.client");
    EXPECT_EQ(fg->subject, "com.spotify.client");
    EXPECT_EQ(fg->reason, "Spotify");
    EXPECT_EQ(fg->kind, Ladder::CatchClass::rule);

    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(desktop->settle([&] { return tracker.current() && tracker.current()->pid == notes.pid(); }));
    fg = rig->monitor->readForeground();
    ASSERT_TRUE(fg);
    EXPECT_EQ(fg->bundle, "org.example.Notes");
    EXPECT_FALSE(fg->reason);
    EXPECT_FALSE(fg->kind);
    tracker.stop();
}
