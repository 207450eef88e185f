/*
 * Tests BrowserAutomation against FakeBrowserWindows: which window ids it accepts, that a bundle
 * outside its table is never touched, and how it opens, checks, closes, minimizes, puts away and
 * restores windows. The fixture's pause callback writes down the seconds asked for instead of
 * waiting, so tests can count confirm reads and check delay lengths. owned() builds an
 * owned-window record for the kChrome bundle at the queue's current time.
 */
#include "FakeBrowserWindows.h"
#include "TestMainQueue.h"
#include "workspace/launch/BrowserAutomation.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <gtest/gtest.h>

namespace {

using State = BrowserWindows::State;
// The one bundle id these tests drive; "org.mozilla.firefox" below serves as an id outside the
// automation's table.
constexpr const char* kChrome = "com.google.Chrome";

class BrowserAutomationTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    WorkspaceTrace trace{queue, std::nullopt};
    FakeBrowserWindows windows;
    std::vector<double> pauses;
    // Every pause the automation makes lands in `pauses`, so no test waits in real time.
    BrowserAutomation browser{windows, queue, [this](Seconds s) { pauses.push_back(s.count()); }, trace};

    OwnedBrowserWindow owned(const std::string& id) { return {kChrome, id, queue.now(), 1, std::vector<std::string>{"example.com"}}; }
};

TEST_F(BrowserAutomationTest, WindowIdsAreSignedDecimalsThatFit)
{
    struct Case {
        const char* id;
        bool ok;
    } cases[] = {{"12", true}, {"+12", true}, {"-3", true}, {"", false}, {"+", false}, {"12a", false}, {"ax:{{1, 2}, {3, 4}}", false},
        {"99999999999999999999", false}};
    for (const auto& c : cases) EXPECT_EQ(BrowserAutomation::isWindowId(c.id), c.ok) << c.id;
}

TEST_F(BrowserAutomationTest, ABrowserOutsideTheTableIsNeverDriven)
{
    windows.add("1");
    // Every entry point returns an empty or false result, and the fake records neither a call nor
    // a state read.
    EXPECT_FALSE(browser.openWorkspaceWindow("org.mozilla.firefox", {"https://example.com"}));
    EXPECT_TRUE(browser.putAwayWindows("org.mozilla.firefox").empty());
    EXPECT_FALSE(browser.restoreMinimized({"org.mozilla.firefox", "1", queue.now(), false, std::nullopt, std::nullopt}));
    EXPECT_FALSE(browser.windowExists({"org.mozilla.firefox", "1", queue.now(), 1, std::nullopt}));
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_EQ(windows.stateReads, 0);
}

TEST_F(BrowserAutomationTest, OwnWindowCountsTheTabsReallyOpened)
{
    // The fake refuses this URL, so only one of the two web URLs opens a tab, though both hosts
    // are still recorded.
    windows.refused = {"https://refused.example/"};
    const auto window = browser.openWorkspaceWindow(kChrome, {"https://WWW.Docs.Example/a", "https://refused.example/", "mailto:x@y.z"});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->openedTabCount, 1);
    EXPECT_EQ(window->openedHosts, (std::vector<std::string>{"docs.example", "refused.example"}));
    EXPECT_EQ(windows.calls.front(), "open 2"); // the mailto address never reaches the browser

    // An empty list, a list with only non-web schemes, and an unreachable browser each yield no
    // window.
    EXPECT_FALSE(browser.openWorkspaceWindow(kChrome, {}));
    EXPECT_FALSE(browser.openWorkspaceWindow(kChrome, {"ftp://files.example/", "javascript:alert(1)"}));
    windows.canReach = false;
    EXPECT_FALSE(browser.openWorkspaceWindow(kChrome, {"https://docs.example/"}));
}

TEST_F(BrowserAutomationTest, ExistsAndCloseFollowTheWindow)
{
    windows.add("7", State::minimized);
    EXPECT_TRUE(browser.windowExists(owned("7")));
    // A window whose tabs are all gone no longer counts as existing, even though the fake still
    // lists it.
    windows.find("7")->tabs.clear();
    EXPECT_FALSE(browser.windowExists(owned("7")));
    EXPECT_FALSE(browser.closeOwnedWindow(owned("7")));
    EXPECT_TRUE(windows.calls.empty()); // no close for a window that is not there

    windows.add("8");
    // Closing removes the window, after which its URLs can no longer be read.
    EXPECT_TRUE(browser.closeOwnedWindow(owned("8")));
    EXPECT_FALSE(windows.find("8"));
    EXPECT_FALSE(browser.ownedWindowURLs(owned("8")));
}

TEST_F(BrowserAutomationTest, MinimizingOthersLeavesTheKeptWindowShownAndWindowed)
{
    windows.add("9");
    windows.add("10", State::fullscreen);
    windows.add("5"); // kept
    // A stubborn count of 1 makes the fake ignore one attempt on window 10.
    windows.stubborn["10"] = 1; // the bulk step misses it
    const auto records = browser.minimizeOtherWindows(kChrome, owned("5"));

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].windowId, "9");
    EXPECT_FALSE(records[0].wasFullScreen);
    EXPECT_EQ(records[1].windowId, "10");
    EXPECT_TRUE(records[1].wasFullScreen); // taken out of full screen on its own
    EXPECT_EQ(windows.find("5")->state, State::normal);

    // Even when the kept window starts minimized, a second pass brings it back to normal.
    windows.find("5")->state = State::minimized;
    windows.find("9")->state = State::normal;
    browser.minimizeOtherWindows(kChrome, owned("5"));
    EXPECT_EQ(windows.find("5")->state, State::normal);
}

TEST_F(BrowserAutomationTest, ConfirmingReadsSixTimesAtMost)
{
    windows.add("1");
    // With 100 refusals the window never goes away, so nothing is reported as put away.
    windows.stubborn["1"] = 100;
    EXPECT_TRUE(browser.putAwayWindows(kChrome).empty());
    // Two confirm loops (bulk, then the window on its own), six reads each.
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 0.35), 12);
}

TEST_F(BrowserAutomationTest, PutAwayRemembersWhatWasFullScreen)
{
    windows.add("1", State::fullscreen);
    windows.add("2");
    windows.add("3", State::minimized); // already out of the way: not ours to bring back
    const auto records = browser.putAwayWindows(kChrome);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].wasFullScreen);
    EXPECT_FALSE(records[1].wasFullScreen);
    // Putting away begins with a 0.8 s pause.
    EXPECT_EQ(pauses.front(), 0.8);

    windows.canReach = false;
    EXPECT_TRUE(browser.putAwayWindows(kChrome).empty());
}

TEST_F(BrowserAutomationTest, RestoringBringsBackFullScreenToo)
{
    windows.add("1", State::minimized);
    windows.add("2", State::minimized);
    // Restoring a windowed record costs one 0.35 s pause and leaves the window normal.
    EXPECT_TRUE(browser.restoreMinimized({kChrome, "1", queue.now(), false, std::nullopt, std::nullopt}));
    EXPECT_EQ(pauses, (std::vector<double>{0.35}));
    EXPECT_EQ(windows.find("1")->state, State::normal);

    EXPECT_TRUE(browser.restoreMinimized({kChrome, "2", queue.now(), true, std::nullopt, std::nullopt}));
    EXPECT_EQ(windows.find("2")->state, State::fullscreen);

    // An unknown id, a record with extra values filled in, and an id that is not a signed decimal
    // are all refused.
    EXPECT_FALSE(browser.restoreMinimized({kChrome, "44", queue.now(), false, std::nullopt, std::nullopt}));
    EXPECT_FALSE(browser.restoreMinimized({kChrome, "1", queue.now(), false, std::vector<double>{1, 2, 3, 4}, 77}));
    EXPECT_FALSE(browser.restoreMinimized({kChrome, "ax:{{1, 2}, {3, 4}}", queue.now(), false, std::vector<double>{1, 2}, 7}));
}

} // namespace
