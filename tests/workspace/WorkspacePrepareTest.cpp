/*
 * Tests WorkspaceLaunchCoordinator::prepare through CoordinatorRig's fake system, browser windows,
 * defaults and main queue. The fixture has one app that is not running and three that are, one of
 * them the default browser, and a running app other than the browser is in front. This means every
 * prepare has something to launch and something to hide. The cases check how the three workspace
 * switches in defaults change the requested mode, what the active record holds before and after
 * launching, which apps are hidden or spared, the pauses settleHides takes, launch waits, site
 * windows, and that no completion runs once the coordinator is gone.
 */
#include "CoordinatorRig.h"

#include "platform/AppFolders.h"

#include <gtest/gtest.h>

namespace {

using State = BrowserWindows::State;
// The default browser's bundle id, so the hidden-list expectations can name it.
constexpr const char* kPrepareChrome = "com.google.Chrome";

class WorkspacePrepareTest : public ::testing::Test {
protected:
    CoordinatorRig rig;

    void SetUp() override
    {
        rig.system.add("org.example.Notes", "Notes", false);
        rig.system.add("org.example.Editor", "Editor", true);
        rig.system.add("com.tinyspeck.slackmacgap", "Slack", true);
        rig.system.add(kPrepareChrome, "Google Chrome", true);
        rig.system.defaultBrowser = kPrepareChrome;
        // The app in front before prepare, which the active record is expected to keep as
        // previousFrontmostBundleId.
        rig.system.front = "com.tinyspeck.slackmacgap";
    }
};

TEST_F(WorkspacePrepareTest, ModesFollowTheSwitches)
{
    struct Case {
        const char* name;
        WorkspaceMode requested;
        bool launch, hide, window;
        WorkspaceMode inEffect;
        std::optional<WorkspaceMode> degradedTo;
        std::optional<std::string> reason;
        // In each row, launch, hide and window are the values stored under the three defaults
        // keys, and inEffect is the mode expected on the active record.
        bool hid;
    } cases[] = {
        {"launch hides nothing", WorkspaceMode::launch, true, true, true, WorkspaceMode::launch, std::nullopt, std::nullopt, false},
        {"both off falls back to launch", WorkspaceMode::focus, true, false, false, WorkspaceMode::launch, WorkspaceMode::launch,
            "Hiding is switched off, so nothing was hidden.", false},
        {"hiding off", WorkspaceMode::fresh, true, false, true, WorkspaceMode::fresh, std::nullopt,
            "Hiding is switched off, so nothing was hidden.", false},
        {"window off", WorkspaceMode::focus, true, true, false, WorkspaceMode::focus, std::nullopt,
            "The new window is switched off, so these opened where they were.", true},
        {"launch switch off turns both off", WorkspaceMode::focus, false, true, true, WorkspaceMode::launch, WorkspaceMode::launch,
            "Hiding is switched off, so nothing was hidden.", false},
    };
    for (const auto& c : cases) {
        // Each case gets its own rig with a copy of the fixture's apps, so the switches and the
        // hidden state from one case never reach the next.
        CoordinatorRig local;
        local.system = rig.system;
        local.defaults.set("ZelkorWorkspaceLaunch", c.launch);
        local.defaults.set("ZelkorWorkspaceHide", c.hide);
        local.defaults.set("ZelkorWorkspaceFreshBrowser", c.window);
        // The rows expect these outcomes. Turning off the launch switch also turns off hiding and
        // the window. With both of those off, focus falls back to launch. With only hiding off,
        // fresh is kept but nothing is hidden. With only the window off, focus still hides.
        // Requesting launch never hides anything.
        const auto result = local.prepare(local.plan({"notes"}, {}), c.requested);
        EXPECT_EQ(local.coordinator->active()->mode, c.inEffect) << c.name;
        EXPECT_EQ(result.degradedTo, c.degradedTo) << c.name;
        EXPECT_EQ(result.degradedReason, c.reason) << c.name;
        EXPECT_EQ(!result.hidden.empty(), c.hid) << c.name;
    }
}

TEST_F(WorkspacePrepareTest, TheRecordSaysPreparingBeforeAnythingOpens)
{
    std::optional<ActiveWorkspaceSession> seen;
    // The hook runs at each launch and keeps only the first snapshot, so seen shows the stored
    // record as it was before any app opened.
    rig.system.onLaunch = [&](const std::string&) {
        if (!seen) seen = rig.store.loadActive();
    };
    const auto result = rig.prepare(rig.plan({"notes"}, {}), WorkspaceMode::focus);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->state, ActiveWorkspaceSession::State::preparing);
    EXPECT_EQ(seen->previousFrontmostBundleId, "com.tinyspeck.slackmacgap");
    EXPECT_EQ(result.opened, (std::vector<std::string>{"notes"}));

    const auto stored = rig.store.loadActive();
    EXPECT_EQ(stored->state, ActiveWorkspaceSession::State::active);
    EXPECT_EQ(stored->hiddenApps.size(), 3u); // Editor, Slack and the browser no site needs
    // Once prepare has finished, the coordinator no longer reports preparing and keeps the same
    // result it returned.
    EXPECT_FALSE(rig.coordinator->preparing());
    EXPECT_EQ(rig.coordinator->lastResult(), result);
    EXPECT_EQ(rig.system.front, "org.example.Notes"); // the first app comes forward
}

TEST_F(WorkspacePrepareTest, HidingSparesTheWorkspaceTheBrowserAndThisProgram)
{
    rig.system.add(AppFolders::kAppId, "Zelkor", true);
    rig.system.add("org.gnome.Nautilus", "Files", true);
    rig.system.add("org.example.Music", "Music", true);
    rig.system.add("org.example.Chat", "Chat", true);
    // alwaysKeep names apps by display name, so Music is spared even though it is running and not
    // part of the workspace.
    rig.coordinator->alwaysKeep = [] { return std::vector<std::string>{"Music"}; };
    auto preflight = rig.plan({"notes", "editor"}, {"docs.example"});
    preflight.states[1].readiness = WorkspaceReadiness::removed; // the editor is no longer part of this work

    const auto result = rig.prepare(preflight, WorkspaceMode::focus);
    // Notes is in the workspace and the browser is needed for the site. This program, the file
    // manager and Music are spared. The editor is hidden because its state was marked removed.
    EXPECT_EQ(result.hidden, (std::vector<std::string>{"Editor", "Slack", "Chat"}));
    // The removed editor is reported as skipped rather than opened, using its subject key.
    EXPECT_EQ(result.skipped, (std::vector<std::string>{"editor"}));
    // An app spared by alwaysKeep may be brought back, but an app this prepare hid may not.
    EXPECT_TRUE(rig.coordinator->mayReturnTo("org.example.Music"));
    EXPECT_FALSE(rig.coordinator->mayReturnTo("com.tinyspeck.slackmacgap"));
}

TEST_F(WorkspacePrepareTest, SettlingHidesPausesAsLittleAsItCan)
{
    using Candidate = WorkspaceLaunchCoordinator::HideCandidate;
    auto now = rig.queue.now();
    auto settle = [&](std::vector<Candidate> candidates) {
        // settle clears the recorded pauses first, so each expectation sees only the pauses of its
        // own call.
        rig.pauses.clear();
        return WorkspaceLaunchCoordinator::settleHides(candidates, rig.system, rig.pause, now);
    };
    // One ordinary hide that succeeds costs a single 0.35 s pause.
    EXPECT_EQ(settle({{"org.example.Editor", "Editor", false}}).size(), 1u);
    EXPECT_EQ(rig.pauses, (std::vector<double>{0.35}));

    rig.system.apps["org.example.Editor"].hidden = false;
    rig.system.apps["org.example.Editor"].hideRefusals = 1;
    // One refused hide costs one more 0.35 s pause, and the app is still reported.
    EXPECT_EQ(settle({{"org.example.Editor", "Editor", false}}).size(), 1u);
    EXPECT_EQ(rig.pauses, (std::vector<double>{0.35, 0.35}));

    // Already out of full screen by the first settle: no second one.
    rig.system.apps["com.tinyspeck.slackmacgap"].fullScreen = 0;
    // A full-screen candidate costs 0.8 s first and then the usual 0.35 s, and the report still
    // records that it was full screen.
    EXPECT_EQ(settle({{"com.tinyspeck.slackmacgap", "Slack", true}}).front().wasFullScreen, true);
    EXPECT_EQ(rig.pauses, (std::vector<double>{0.8, 0.35}));

    // Quit, this program and the file manager: never reported.
    rig.system.apps["org.example.Editor"].running = false;
    EXPECT_TRUE(settle({{"org.example.Editor", "Editor", false}, {AppFolders::kAppId, "Zelkor", false},
                           {"com.apple.finder", "Finder", false}})
                    .empty());
    EXPECT_TRUE(settle({}).empty());
    // Only the empty call's pauses are left here, and an empty candidate list pauses not at all.
    EXPECT_TRUE(rig.pauses.empty());
}

TEST_F(WorkspacePrepareTest, ALaunchedAppIsAwaitedFiveSeconds)
{
    rig.system.apps["org.example.Notes"].launchDelay = Seconds(1.2);
    // A launch delay of nullopt means the fake app never finishes launching.
    rig.system.add("org.example.Slow", "Slow", false).launchDelay = std::nullopt;
    const auto result = rig.prepare(rig.plan({"notes", "slow"}, {}), WorkspaceMode::launch);
    EXPECT_EQ(result.opened, (std::vector<std::string>{"notes"}));
    EXPECT_EQ(result.failed, (std::vector<std::string>{"slow"}));
    // Waits go in quarter seconds. For Notes, 1.2 s needs 5 pauses, reaching 1.25 s. The slow app
    // uses the whole 5 s cap, which is 20 pauses.
    EXPECT_EQ(rig.pauses.size(), 5u + 20u); // 1.25 s, then the full 5 s in quarter seconds
    EXPECT_EQ(rig.coordinator->active()->state, ActiveWorkspaceSession::State::degraded);
    // Only the app that came up is listed as launched, and the failure leaves the session
    // degraded.
    EXPECT_EQ(rig.coordinator->active()->appsLaunchedByZelkor, (std::vector<std::string>{"org.example.Notes"}));
}

TEST_F(WorkspacePrepareTest, AnAppAlreadyOpenIsStillRecordedAsLaunched)
{
    // The editor is already running in the fixture, so it counts as already open rather than
    // opened.
    const auto result = rig.prepare(rig.plan({"editor"}, {}), WorkspaceMode::launch);
    EXPECT_EQ(result.alreadyOpen, (std::vector<std::string>{"editor"}));
    EXPECT_TRUE(result.opened.empty());
    EXPECT_EQ(rig.coordinator->active()->appsLaunchedByZelkor, (std::vector<std::string>{"org.example.Editor"}));
}

TEST_F(WorkspacePrepareTest, SitesGetAWindowOfTheirOwn)
{
    // A browser window the user already had, which the focus mode is expected to minimize.
    rig.windows.add("1");
    const auto result = rig.prepare(rig.plan({"notes"}, {"docs.example", "wiki.example"}), WorkspaceMode::focus);
    EXPECT_EQ(result.opened, (std::vector<std::string>{"notes", "docs.example", "wiki.example"}));
    EXPECT_EQ(result.minimizedWindows, 1);
    const auto& record = *rig.coordinator->active();
    ASSERT_EQ(record.ownedWindows.size(), 1u);
    // Both sites share one owned window, which records two opened tabs.
    EXPECT_EQ(record.ownedWindows[0].openedTabCount, 2);
    EXPECT_EQ(record.minimizedWindows[0].windowId, "1");
    EXPECT_EQ(record.state, ActiveWorkspaceSession::State::active);
    EXPECT_EQ(rig.dids.size(), 2u);
}

TEST_F(WorkspacePrepareTest, WithoutTheBrowsersPortTheSitesOpenWhereTheUserIs)
{
    rig.windows.add("1");
    // With canReach false, the browser windows can't be driven, so no window is owned and nothing
    // is minimized.
    rig.windows.canReach = false;
    const auto result = rig.prepare(rig.plan({}, {"docs.example"}), WorkspaceMode::fresh);
    EXPECT_EQ(result.opened, (std::vector<std::string>{"docs.example"}));
    EXPECT_EQ(result.degradedReason, "Your browser could not open a separate window, so these opened in the one you had.");
    EXPECT_EQ(result.minimizedWindows, 0);
    EXPECT_TRUE(rig.coordinator->active()->ownedWindows.empty());
    // The site still opens, through a plain open call to the default browser that is recorded in
    // the fake system's call log.
    EXPECT_NE(std::find(rig.system.calls.begin(), rig.system.calls.end(), "open https://docs.example/ in com.google.Chrome"),
        rig.system.calls.end());
}

TEST_F(WorkspacePrepareTest, AWindowThatCannotOpenBringsBackWhatWasPutAway)
{
    rig.windows.add("1");
    // Refusing the site's URL makes the new window fail to open.
    rig.windows.refused = {"https://docs.example/"};
    const auto result = rig.prepare(rig.plan({}, {"docs.example"}), WorkspaceMode::focus);
    // The window minimized just before is expected back in its normal state, with no minimized
    // count and a degraded reason set.
    EXPECT_EQ(rig.windows.find("1")->state, State::normal);
    EXPECT_EQ(result.minimizedWindows, 0);
    EXPECT_TRUE(result.degradedReason.has_value());
}

TEST_F(WorkspacePrepareTest, ASecondPrepareKeepsWhatTheFirstPutAway)
{
    rig.prepare(rig.plan({"notes"}, {}), WorkspaceMode::focus);
    // Chat starts running between the two prepares, so only the second one has it to hide.
    rig.system.add("org.example.Chat", "Chat", true);
    rig.prepare(rig.plan({"notes", "slack"}, {}), WorkspaceMode::focus);
    const auto& hidden = rig.coordinator->active()->hiddenApps;
    std::vector<std::string> ids;
    for (const auto& app : hidden) ids.push_back(app.bundleId);
    // The first prepare's hidden apps stay in order, even the one now in the plan, and the newly
    // hidden Chat is added at the end.
    EXPECT_EQ(ids, (std::vector<std::string>{"org.example.Editor", "com.tinyspeck.slackmacgap", kPrepareChrome, "org.example.Chat"}));
    // The app in front before the first prepare is kept, not the app the first prepare brought
    // forward.
    EXPECT_EQ(rig.coordinator->active()->previousFrontmostBundleId, "com.tinyspeck.slackmacgap");

    // Registering a plan under another session id keeps all four hidden apps and sets the mode to
    // launch.
    rig.coordinator->registerPlanned(rig.plan({"notes"}, {}), "s3");
    EXPECT_EQ(rig.coordinator->active()->hiddenApps.size(), 4u);
    EXPECT_EQ(rig.coordinator->active()->mode, WorkspaceMode::launch);
}

TEST_F(WorkspacePrepareTest, NothingIsCompletedOnceTheCoordinatorIsGone)
{
    bool called = false;
    // prepare finishes through the rig's queue, so the completion is still pending when this call
    // returns.
    rig.coordinator->prepare(rig.plan({"notes"}, {}), "s1", WorkspaceMode::launch, std::nullopt,
        [&](const WorkspacePrepareResult&) { called = true; });
    // Destroying the coordinator before the queue runs must drop the pending completion.
    rig.coordinator.reset();
    rig.queue.runUntilIdle();
    EXPECT_FALSE(called);
}

} // namespace
