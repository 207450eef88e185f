/*
 * Drives BrowserAutomation over LiveBrowserWindows against a fake DevTools endpoint. It checks
 * opening an owned workspace window, closing that window again on restore, and minimizing and
 * bringing back other windows. LiveBrowserWindows gets two callbacks: one reports the endpoint's
 * port, and the other says whether the browser holds that port, which the held flag decides. Every
 * browser call runs on another thread through offThread while this thread spins its event loop so
 * the endpoint can answer.
 */
#include "CoordinatorRig.h"
#include "FakeDevToolsEndpoint.h"
#include "SpinEventLoop.h"
#include "workspace/launch/LiveBrowserWindows.h"

#include <QCoreApplication>
#include <future>
#include <gtest/gtest.h>

namespace {

constexpr const char* kChrome = "com.google.Chrome";

// The browser side runs on a thread of its own, as on the work queue, while
// this thread's event loop serves the fake endpoint.
class LiveBrowserWindowsTest : public ::testing::Test {
protected:
    FakeDevToolsEndpoint endpoint;
    // This is the answer of the port-ownership callback; clearing it shows that a port the browser
    // does not hold is never used.
    bool held = true;
    LiveBrowserWindows windows{[this] { return std::optional<std::uint16_t>(endpoint.port()); },
        [this](const std::string&, std::uint16_t) { return held; }};
    CoordinatorRig rig;
    WorkspaceLaunchCoordinator::Pause noPause = [](Seconds) {};
    // The pause does nothing, so browser steps run without real waiting.
    BrowserAutomation browser{windows, rig.queue, noPause, rig.trace};

    template <typename Fn>
    auto offThread(Fn fn)
    {
        // std::launch::async forces a separate thread. The future is polled with a zero wait while
        // the loop spins, since the endpoint answers only while this thread's event loop runs.
        auto result = std::async(std::launch::async, fn);
        spinUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return result.get();
    }

    std::shared_ptr<WorkspaceLaunchCoordinator> coordinator()
    {
        return std::make_shared<WorkspaceLaunchCoordinator>(WorkspaceLaunchCoordinator::Parts{
            rig.system, browser, rig.browsers, rig.store, rig.rules, rig.flags, rig.latency, rig.trace, rig.queue, rig.work, rig.queue, noPause});
    }

    // Saves an active session that owns just this window under commitment c1, then restores it.
    // Restore is started off-thread, and its queued follow-up work is drained with runUntilIdle
    // before the counts are read.
    WorkspaceLaunchCoordinator::RestoreCounts restore(const OwnedBrowserWindow& owned)
    {
        ActiveWorkspaceSession record;
        record.commitmentId = "c1";
        record.ownedWindows = {owned};
        rig.store.saveActive(record);
        auto c = coordinator();
        std::optional<WorkspaceLaunchCoordinator::RestoreCounts> counts;
        offThread([&] {
            c->restore([&](WorkspaceLaunchCoordinator::RestoreCounts got) { counts = got; });
            return true;
        });
        rig.queue.runUntilIdle();
        // All -1 marks a completion that never ran, and differs from any real count.
        return counts.value_or(WorkspaceLaunchCoordinator::RestoreCounts{-1, -1, -1, -1});
    }
};

TEST_F(LiveBrowserWindowsTest, AnOwnWindowCountsTheTabsThatOpened)
{
    endpoint.refused = {"https://refused.example/"};
    const auto owned = offThread([&] {
        return browser.openWorkspaceWindow(kChrome, {"https://docs.example/", "https://refused.example/", "https://wiki.example/"});
    });
    ASSERT_TRUE(owned);
    // Of three requested tabs the refused one does not open, so two are counted and only the other
    // two addresses are in the window.
    EXPECT_EQ(owned->openedTabCount, 2);
    EXPECT_EQ(endpoint.urls(std::stoi(owned->windowId)), (std::vector<std::string>{"https://docs.example/", "https://wiki.example/"}));

    // Restore reports one in the second count, and afterwards the window holds no tabs, so the
    // untouched owned window was closed.
    EXPECT_EQ(restore(*owned), (WorkspaceLaunchCoordinator::RestoreCounts{0, 1, 0, 0}));
    EXPECT_TRUE(endpoint.urls(std::stoi(owned->windowId)).empty());
}

TEST_F(LiveBrowserWindowsTest, AWindowWithATabAddedIsKept)
{
    const auto owned = offThread([&] { return browser.openWorkspaceWindow(kChrome, {"https://docs.example/"}); });
    ASSERT_TRUE(owned);
    // A tab added after opening makes the window differ from what the workspace opened, so restore
    // leaves it alone and both tabs stay.
    endpoint.addTab(std::stoi(owned->windowId), "https://mail.example/");
    EXPECT_EQ(restore(*owned), (WorkspaceLaunchCoordinator::RestoreCounts{0, 0, 0, 0}));
    EXPECT_EQ(endpoint.urls(std::stoi(owned->windowId)).size(), 2u);
}

TEST_F(LiveBrowserWindowsTest, OtherWindowsArePutAwayAndBroughtBack)
{
    // This window was not opened by the workspace; putAwayWindows must minimize it and return one
    // handle that restoreMinimized brings back to normal.
    const int other = endpoint.addWindow({"https://news.example/"});
    const auto put = offThread([&] { return browser.putAwayWindows(kChrome); });
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(endpoint.state(other), "minimized");
    EXPECT_TRUE(offThread([&] { return browser.restoreMinimized(put[0]); }));
    EXPECT_EQ(endpoint.state(other), "normal");
}

TEST_F(LiveBrowserWindowsTest, APortTheBrowserDoesNotHoldIsNeverUsed)
{
    // With the port disowned, opening, putting away and another browser's reachability all fail,
    // even though the endpoint has a window to offer.
    held = false;
    endpoint.addWindow({"https://news.example/"});
    EXPECT_FALSE(offThread([&] { return browser.openWorkspaceWindow(kChrome, {"https://docs.example/"}); }));
    EXPECT_TRUE(offThread([&] { return browser.putAwayWindows(kChrome); }).empty());
    EXPECT_FALSE(offThread([&] { return windows.reachable("org.mozilla.firefox"); }));
}

} // namespace
