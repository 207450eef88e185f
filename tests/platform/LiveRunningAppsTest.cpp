#include "TempFolder.h"
#include "TestMainQueue.h"
#include "TestWindow.h"
#include "platform/AtomicFile.h"
#include "platform/LiveAppIdentity.h"
#include "platform/LiveRunningApps.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

// Against the virtual display of scripts/test-session, with its window
// manager; skipped without a display.
class LiveRunningAppsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
        AtomicFile::write(applications / "slack.desktop", "[Desktop Entry]\nType=Application\nName=Slack\nStartupWMClass=Slack\nExec=slack\n");
        AtomicFile::write(applications / "org.example.Notes.desktop",
                          "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=ExampleNotes\nExec=notes\n");
        identity = std::make_unique<LiveAppIdentity>(DesktopEntries::load({applications.path()}), getpid());
        apps = std::make_unique<LiveRunningApps>(queue, *identity, getpid());
        activated = apps->onActivated([this](const std::optional<AppInstance>& app) { seen.push_back(app ? app->bundleId : std::nullopt); });
        windowChanged = apps->onWindowChanged([this] { ++windowChanges; });
    }

    // Waits until the listener has reported what the display did.
    bool settle(const std::function<bool()>& done)
    {
        return waitFor([&] {
            queue.runUntilIdle();
            return done();
        });
    }

    TestMainQueue queue;
    TempFolder applications;
    std::unique_ptr<LiveAppIdentity> identity;
    std::unique_ptr<LiveRunningApps> apps;
    Subscription activated, windowChanged;
    std::vector<std::optional<std::string>> seen;
    int windowChanges = 0;
};

TEST_F(LiveRunningAppsTest, ActivationsNameEachApplicationOnceAsTheCataloguesDo)
{
    TestWindow chat("slack", "Slack", "general - Team");
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    TestWindow unknown("xthing", "XThing", "Thing");
    ASSERT_TRUE(chat.ok() && notes.ok() && unknown.ok());
    EXPECT_TRUE(apps->available());

    ASSERT_TRUE(chat.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == chat.pid(); }));
    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == notes.pid(); }));
    ASSERT_TRUE(unknown.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == unknown.pid(); }));

    ASSERT_GE(seen.size(), 3u);
    const std::vector<std::optional<std::string>> last(seen.end() - 3, seen.end());
    EXPECT_EQ(last, (std::vector<std::optional<std::string>>{"com.tinyspeck.slackmacgap", "org.example.Notes", std::nullopt}));
    EXPECT_EQ(apps->frontmost()->name, "XThing");
    EXPECT_EQ(apps->frontmost()->policy, ActivationPolicy::regular);
    EXPECT_TRUE(apps->frontmost()->launchDate);
    EXPECT_EQ(apps->windowTitle(notes.pid()), "Shopping list");
    EXPECT_EQ(apps->app(chat.pid())->name, "Slack");
    EXPECT_EQ(apps->instances("org.example.Notes").size(), 1u);
}

TEST_F(LiveRunningAppsTest, OnlyTheFrontmostWindowsTitleChangesAreReported)
{
    TestWindow front("notes", "ExampleNotes", "Draft");
    TestWindow back("slack", "Slack", "general");
    ASSERT_TRUE(front.ok() && back.ok());
    ASSERT_TRUE(back.activate());
    ASSERT_TRUE(front.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == front.pid(); }));
    queue.runUntilIdle();
    windowChanges = 0;

    back.setTitle("random");
    ASSERT_TRUE(settle([&] { return apps->windowTitle(back.pid()) == "random"; }));
    queue.runUntilIdle();
    EXPECT_EQ(windowChanges, 0);

    front.setTitle("Draft 2");
    EXPECT_TRUE(settle([&] { return windowChanges >= 1; }));
    EXPECT_EQ(apps->windowTitle(front.pid()), "Draft 2");
}

TEST_F(LiveRunningAppsTest, AnApplicationWithOnlySkipTaskbarWindowsIsAnAccessory)
{
    TestWindow palette("palette", "Palette", "Tools", true);
    ASSERT_TRUE(palette.ok());
    ASSERT_TRUE(settle([&] { return apps->app(palette.pid()).has_value(); }));
    EXPECT_EQ(apps->app(palette.pid())->policy, ActivationPolicy::accessory);
}
