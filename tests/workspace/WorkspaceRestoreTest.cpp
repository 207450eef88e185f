#include "CoordinatorRig.h"

#include "platform/AppFolders.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using State = BrowserWindows::State;
using Counts = WorkspaceLaunchCoordinator::RestoreCounts;
constexpr const char* kRestoreChrome = "com.google.Chrome";

class WorkspaceRestoreTest : public ::testing::Test {
protected:
    CoordinatorRig rig;

    ActiveWorkspaceSession record()
    {
        ActiveWorkspaceSession r;
        r.launchAttemptId = "A";
        r.commitmentId = "c1";
        r.startedAt = rig.queue.now();
        return r;
    }
    HiddenApp hidden(const std::string& id, bool fullScreen = false)
    {
        return {id, id + " app", HiddenApp::Reason::workspace, rig.queue.now(), fullScreen};
    }
    OwnedBrowserWindow owned(const std::string& id)
    {
        return {kRestoreChrome, id, rig.queue.now(), 1, std::vector<std::string>{"docs.example"}};
    }
    MinimizedBrowserWindow minimized(const std::string& id) { return {kRestoreChrome, id, rig.queue.now(), false, std::nullopt, std::nullopt}; }
};

TEST_F(WorkspaceRestoreTest, NothingToRestoreAnswersAtOnce)
{
    Counts counts{-1, -1, -1, -1};
    rig.coordinator->restore([&](Counts c) { counts = c; });
    EXPECT_EQ(counts, Counts{});
    EXPECT_EQ(rig.changes, 0);

    rig.store.saveActive(record()); // three empty lists: still cleared
    EXPECT_EQ(rig.restore(), Counts{});
    EXPECT_FALSE(rig.store.loadActive());
    EXPECT_TRUE(rig.dids.empty());
}

TEST_F(WorkspaceRestoreTest, RestorePutsEverythingBackAndCountsIt)
{
    rig.system.add("org.example.Editor", "Editor", true).hidden = true;
    rig.system.add("org.example.Gone", "Gone", false);
    rig.system.add("com.tinyspeck.slackmacgap", "Slack", true);
    rig.windows.add("10", State::normal, {"https://docs.example/a"}); // as opened
    rig.windows.add("11", State::normal, {"https://docs.example/a", "https://mail.example/"}); // the user added a tab
    rig.windows.add("13", State::minimized);
    auto r = record();
    r.hiddenApps = {hidden("org.example.Editor", true), hidden("org.example.Gone", true)};
    r.ownedWindows = {owned("10"), owned("11"), owned("12")}; // 12 was closed by the user
    r.minimizedWindows = {minimized("13"), minimized("14")};
    r.previousFrontmostBundleId = "com.tinyspeck.slackmacgap";
    rig.store.saveActive(r);

    EXPECT_EQ(rig.restore(), (Counts{1, 2, 0, 1}));
    EXPECT_EQ(rig.coordinator->lastRestoreKeptForTabs(), 1);
    EXPECT_FALSE(rig.windows.find("10"));
    EXPECT_TRUE(rig.windows.find("11"));
    EXPECT_EQ(std::count(rig.windows.calls.begin(), rig.windows.calls.end(), "close 12"), 0);
    EXPECT_EQ(rig.windows.find("13")->state, State::normal);
    EXPECT_EQ(rig.system.apps["org.example.Editor"].fullScreen, 1);
    EXPECT_EQ(rig.system.front, "com.tinyspeck.slackmacgap");
    EXPECT_FALSE(rig.coordinator->active());
    EXPECT_FALSE(rig.store.loadActive());
    ASSERT_EQ(rig.dids.size(), 1u);
    EXPECT_EQ(rig.dids[0].first, ZelkorDid::Kind::putBack);
    EXPECT_EQ(rig.dids[0].second, "org.example.Editor app");
}

TEST_F(WorkspaceRestoreTest, ThisProgramIsNeverBroughtBackToTheFront)
{
    rig.system.add(AppFolders::kAppId, "Zelkor", true);
    auto r = record();
    r.previousFrontmostBundleId = AppFolders::kAppId;
    rig.store.saveActive(r);
    rig.restore();
    EXPECT_TRUE(rig.system.calls.empty());
}

TEST_F(WorkspaceRestoreTest, KeepingMergesWithTodaysKeptRecord)
{
    auto first = record();
    first.hiddenApps = {hidden("a"), hidden("b")};
    first.minimizedWindows = {minimized("1")};
    rig.store.saveActive(first);
    rig.coordinator->keep();
    EXPECT_FALSE(rig.store.loadActive());

    rig.queue.advanceBy(Seconds(60));
    auto second = record();
    second.launchAttemptId = "B";
    second.hiddenApps = {hidden("b"), hidden("c")};
    second.ownedWindows = {owned("5")};
    rig.store.saveActive(second);
    rig.coordinator->keep();

    const auto kept = rig.store.loadKept();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->launchAttemptId, "B");
    ASSERT_EQ(kept->hiddenApps.size(), 3u);
    EXPECT_EQ(kept->hiddenApps[2].bundleId, "a");
    EXPECT_EQ(kept->minimizedWindows.size(), 1u);
    EXPECT_TRUE(kept->keptAt.has_value());
    EXPECT_TRUE(rig.coordinator->hasKeptForToday());
}

TEST_F(WorkspaceRestoreTest, AKeptRecordOfYesterdayIsDropped)
{
    auto r = record();
    r.hiddenApps = {hidden("a")};
    r.keptAt = rig.queue.now() - std::chrono::hours(30);
    rig.store.saveKept(r);
    EXPECT_FALSE(rig.coordinator->hasKeptForToday());
    EXPECT_FALSE(rig.store.loadKept());

    Counts counts{-1, -1, -1, -1};
    rig.coordinator->restoreKept([&](Counts c) { counts = c; });
    EXPECT_EQ(counts, Counts{});
}

TEST_F(WorkspaceRestoreTest, NothingToPutBackIsNotKept)
{
    rig.store.saveActive(record());
    rig.coordinator->keep();
    EXPECT_FALSE(rig.store.loadKept());
    EXPECT_FALSE(rig.store.loadActive());
    EXPECT_EQ(rig.changes, 1);
}

TEST_F(WorkspaceRestoreTest, AFailedKeptWriteLeavesTheLiveFile)
{
    std::filesystem::create_directory(rig.folder / "workspace-kept.json");
    auto r = record();
    r.hiddenApps = {hidden("a")};
    rig.store.saveActive(r);
    rig.coordinator->keep();
    EXPECT_FALSE(rig.coordinator->active());
    EXPECT_TRUE(rig.store.loadActive()); // a later run can still put it back
    EXPECT_TRUE(rig.coordinator->keptForToday()); // held for the rest of the day
}

TEST_F(WorkspaceRestoreTest, RestoringTheKeptWorkspace)
{
    rig.system.add("a", "A", true).hidden = true;
    auto r = record();
    r.hiddenApps = {hidden("a")};
    rig.store.saveActive(r);
    rig.coordinator->keep();

    rig.store.saveActive(record()); // an earlier run's record waits for its own recovery
    Counts counts{-1, -1, -1, -1};
    rig.coordinator->restoreKept([&](Counts c) { counts = c; });
    EXPECT_EQ(counts, Counts{});
    EXPECT_TRUE(rig.store.loadKept());

    rig.store.clearActive();
    rig.coordinator->restoreKept([&](Counts c) { counts = c; });
    rig.queue.runUntilIdle();
    EXPECT_EQ(counts, (Counts{1, 0, 0, 0}));
    EXPECT_FALSE(rig.store.loadKept());
    EXPECT_FALSE(rig.coordinator->hasKeptForToday());
}

TEST_F(WorkspaceRestoreTest, AnUnfinishedRecordIsOfferedOnlyWithSomethingToPutBack)
{
    rig.store.saveActive(record());
    EXPECT_FALSE(rig.coordinator->unfinishedFromLastRun());
    EXPECT_FALSE(rig.coordinator->active());

    auto r = record();
    r.state = ActiveWorkspaceSession::State::restoring;
    r.minimizedWindows = {minimized("1")};
    rig.store.saveActive(r);
    EXPECT_TRUE(rig.coordinator->unfinishedFromLastRun());
    EXPECT_EQ(rig.coordinator->active()->state, ActiveWorkspaceSession::State::restoring);
}

TEST_F(WorkspaceRestoreTest, MergeKeepsTheCurrentRecordsOwnEntriesFirst)
{
    auto kept = record();
    kept.ownedWindows = {owned("1"), owned("2")};
    kept.minimizedWindows = {minimized("3")};
    auto current = record();
    current.ownedWindows = {owned("2")};
    current.minimizedWindows = {minimized("3")};
    current.minimizedWindows[0].wasFullScreen = true; // differs in one field: both stay
    const auto merged = WorkspaceLaunchCoordinator::merge(kept, current);
    ASSERT_EQ(merged.ownedWindows.size(), 2u);
    EXPECT_EQ(merged.ownedWindows[1].windowId, "1");
    EXPECT_EQ(merged.minimizedWindows.size(), 2u);
}

} // namespace
