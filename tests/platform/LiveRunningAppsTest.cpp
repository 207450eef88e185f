/*
 * Checks LiveRunningApps, reached through TestDesktopApps, against a real X display with a window
 * manager. TestWindow helper processes open windows with a given instance, class and title and are
 * activated, and settle waits until the listener's view matches. Activations are recorded in seen
 * as the reported bundle id, and window-change notices are counted in windowChanges. ownWindow
 * makes windows belonging to the test process itself, to check how the program's own main window
 * and panels count. The cases cover naming on activation, title tracking, the accessory policy,
 * and windows that come and go.
 */
#include "TestDesktopApps.h"
#include "platform/AppFolders.h"
#include "platform/X11Desktop.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// A window of this very process, as the program's own main window or one
// of its panels (left off the taskbar) would be.
xcb_window_t ownWindow(X11Desktop& desktop, bool panel)
{
    // Uses the desktop's own connection, so the window is created by this process.
    auto* c = desktop.connection();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                      nullptr);
    // WM_CLASS holds two NUL-terminated strings, instance then class; sizeof counts both
    // terminators, 7 + 7 = 14 bytes.
    const char wmClass[] = "zelkor\0Zelkor";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    if (panel) {
        const auto atom = [&](const char* name) {
            // With only_if_exists at 0, the server creates the atom if no one has made it yet.
            auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
            const xcb_atom_t value = reply->atom;
            std::free(reply);
            return value;
        };
        const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
        // Set before mapping, so the window manager finds the skip-taskbar state when it first
        // manages the window.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &skip);
    }
    xcb_map_window(c, w);
    // Flushes so the window exists on the server before xdotool looks for it.
    xcb_flush(c);
    return w;
}

} // namespace

// Against the virtual display of scripts/test-session, with its window
// manager; skipped without a display.
class LiveRunningAppsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
        // Built per case after the display check, so skipped cases open no connection.
        desktop = std::make_unique<TestDesktopApps>(queue);
        apps = &desktop->apps();
        // An activation without an application records nullopt; otherwise the application's
        // bundleId is recorded as given.
        activated = apps->onActivated([this](const std::optional<AppInstance>& app) { seen.push_back(app ? app->bundleId : std::nullopt); });
        windowChanged = apps->onWindowChanged([this] { ++windowChanges; });
    }

    // Waits until the listener has reported what the display did.
    bool settle(const std::function<bool()>& done) { return desktop->settle(done); }

    TestMainQueue queue;
    std::unique_ptr<TestDesktopApps> desktop;
    LiveRunningApps* apps = nullptr;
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
    // Waits until the window manager has taken on all three windows, so the activations below
    // reach managed windows.
    ASSERT_TRUE(desktop->managed({chat.pid(), notes.pid(), unknown.pid()}));
    EXPECT_TRUE(apps->available());

    ASSERT_TRUE(chat.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == chat.pid(); }));
    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == notes.pid(); }));
    ASSERT_TRUE(unknown.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == unknown.pid(); }));

    ASSERT_GE(seen.size(), 3u);
    // Only the last three count, since activations from the windows appearing may come before
    // them.
    const std::vector<std::optional<std::string>> last(seen.end() - 3, seen.end());
    // An application whose class no catalogue knows is still reported, with no bundle id.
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
    ASSERT_TRUE(desktop->managed({front.pid(), back.pid()}));
    ASSERT_TRUE(back.activate());
    ASSERT_TRUE(front.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == front.pid(); }));
    // Runs what the activations queued before windowChanges is zeroed, so only the title changes
    // below are counted.
    queue.runUntilIdle();
    windowChanges = 0;

    back.setTitle("random");
    // The background window's title is taken in, yet no window change is announced for it.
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

TEST_F(LiveRunningAppsTest, OurPanelLeavesTheLastApplicationInFrontOurMainWindowTakesIt)
{
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    TestWindow chat("slack", "Slack", "general");
    ASSERT_TRUE(notes.ok() && chat.ok());
    ASSERT_TRUE(desktop->managed({notes.pid(), chat.pid()}));
    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == notes.pid(); }));
    // A second X connection from this same process, so the windows it makes belong to the test's
    // own pid.
    auto own = X11Desktop::connect();
    ASSERT_TRUE(own);
    // Marks where new activations start, so only what the steps below add is compared.
    const auto seenBefore = seen.size();

    // Our panel takes the keyboard, then the same application comes back:
    // neither is a change of application. The chat window's activation,
    // reported after them, tells that both were seen.
    const auto panel = ownWindow(*own, true);
    // --sync makes xdotool wait until the panel is active, so the panel's activation comes before
    // notes returns.
    ASSERT_TRUE(TestWindow::run({"xdotool", "windowactivate", "--sync", std::to_string(panel)}));
    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(chat.activate());
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == chat.pid(); }));
    // Neither the panel nor the return of notes added an entry; only the chat activation did.
    EXPECT_EQ(std::vector<std::optional<std::string>>(seen.begin() + static_cast<std::ptrdiff_t>(seenBefore), seen.end()),
              std::vector<std::optional<std::string>>{"com.tinyspeck.slackmacgap"});

    const auto main = ownWindow(*own, false);
    ASSERT_TRUE(TestWindow::run({"xdotool", "windowactivate", "--sync", std::to_string(main)}));
    // A window of this process without the skip-taskbar state makes the process itself frontmost,
    // named by AppFolders::kAppId.
    ASSERT_TRUE(settle([&] { return apps->frontmost() && apps->frontmost()->pid == getpid(); }));
    EXPECT_EQ(apps->frontmost()->bundleId, AppFolders::kAppId);
}

TEST_F(LiveRunningAppsTest, TheKnownWindowsFollowWindowsThatComeAndGoAndTheirTitles)
{
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    ASSERT_TRUE(notes.ok());
    ASSERT_TRUE(desktop->managed({notes.pid()}));
    // Kept outside the scope so the pid can still be looked up after chat's window is gone.
    pid_t gone = 0;
    {
        TestWindow chat("slack", "Slack", "general");
        ASSERT_TRUE(chat.ok());
        ASSERT_TRUE(desktop->managed({chat.pid()}));
        EXPECT_EQ(apps->app(chat.pid())->name, "Slack");
        gone = chat.pid();
    }
    EXPECT_TRUE(settle([&] { return !apps->app(gone); })) << "a closed window leaves the list";
    notes.setTitle("Shopping list 2");
    EXPECT_TRUE(settle([&] { return apps->windowTitle(notes.pid()) == "Shopping list 2"; })) << "a title change is seen without asking";
    // A title change leaves the regular policy of a window that stays on the taskbar as it was.
    EXPECT_EQ(apps->app(notes.pid())->policy, ActivationPolicy::regular);
}
