/*
 * Tests the update driver and the download-log helpers it uses. The tests use a fake update
 * framework, a test main queue whose clock they move forward, and a temporary folder that holds
 * both the workspace trace and any partial download files. The helper tests pass fixed inputs to
 * static functions. These functions list partial files, pick the byte count of the one download in
 * progress, choose percentage milestones and decide when a stall warning is due. The driver tests
 * call the framework's callbacks on an AppUpdater in a set order. They then check the phase it
 * reports and the "update: " lines it wrote, advancing the queue so its timers fire.
 */
#include "FakeUpdateFramework.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "app/AppUpdater.h"
#include "platform/AtomicFile.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Item = UpdateFramework::Item;
using Choice = UpdateFramework::Choice;
using Stage = UpdateFramework::Stage;

namespace {

// A fixed wall time that every timed case measures from; the driver fixture starts the queue's
// clock here too.
const WallTime kT0 = WallTime(std::chrono::seconds(1'767'258'000));

// Offsets kT0 by a signed, possibly fractional, number of seconds, so at(-1) is one second before
// the start and at(60) one minute after it.
WallTime at(double seconds) { return kT0 + std::chrono::duration_cast<WallTime::duration>(Seconds(seconds)); }

} // namespace

// ---------------------------------------------------------------- Download log rules

TEST(UpdateDownloadLogTest, ListsOnlyPartialDownloads)
{
    TempFolder folder;
    // A folder that does not exist yields an empty list rather than a failure.
    EXPECT_TRUE(UpdateDownloadLog::temporaryDownloads(folder / "missing").empty());
    // Two names share the download prefix with different suffixes and one lacks it, so exactly the
    // two prefixed files must be listed.
    std::ofstream(folder / "CFNetworkDownload_ab.tmp") << "12345";
    std::ofstream(folder / "CFNetworkDownload_cd.part") << "1";
    std::ofstream(folder / "other.tmp") << "1";
    auto files = UpdateDownloadLog::temporaryDownloads(folder.path());
    // The listing order is not assumed, so the files are sorted by name before they are indexed.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "CFNetworkDownload_ab.tmp");
    // The size comes from the file's content: the five characters written give 5 bytes.
    EXPECT_EQ(files[0].size, 5);
    // The one with another suffix is listed but never counted.
    EXPECT_EQ(UpdateDownloadLog::inProgressBytes({files[1]}, files[1].created, 0), std::nullopt);
}

TEST(UpdateDownloadLogTest, InProgressBytes)
{
    using P = UpdateDownloadLog::PartFile;
    struct Row {
        const char* name;
        std::vector<P> files;
        std::int64_t expected;
        std::optional<std::int64_t> bytes;
    };
    // Each row is for a download that started at kT0. A file made 1 s before counts but one made 3
    // s before does not. Two candidates give no answer, since neither can be chosen. A file larger
    // than the expected size is rejected, while an expected size of 0 accepts any size.
    const Row rows[] = {
        {"created 1 s before the start", {{"CFNetworkDownload_a.tmp", at(-1), 400}}, 1000, 400},
        {"created 3 s before the start", {{"CFNetworkDownload_a.tmp", at(-3), 400}}, 1000, std::nullopt},
        {"two candidates", {{"CFNetworkDownload_a.tmp", at(1), 400}, {"CFNetworkDownload_b.tmp", at(2), 10}}, 1000, std::nullopt},
        {"larger than expected", {{"CFNetworkDownload_a.tmp", at(1), 1200}}, 1000, std::nullopt},
        {"any size without an expected one", {{"CFNetworkDownload_a.tmp", at(1), 1200}}, 0, 1200},
        {"no candidates", {}, 1000, std::nullopt},
    };
    // The row name goes into the failure message so a failing row can be told apart.
    for (const auto& row : rows) EXPECT_EQ(UpdateDownloadLog::inProgressBytes(row.files, kT0, row.expected), row.bytes) << row.name;
}

TEST(UpdateDownloadLogTest, Milestones)
{
    struct Row {
        std::int64_t received, expected;
        int last;
        std::optional<int> mark;
    };
    // Rows read as received, expected, last milestone written and milestone due now. 600 of 1000
    // gives 50 unless 50 was already last, and 800 gives 75. 2000 of 1000 still gives only 75,
    // while 249 bytes, an expected size of 0 or zero bytes give none.
    const Row rows[] = {{600, 1000, 0, 50}, {600, 1000, 50, std::nullopt}, {800, 1000, 50, 75}, {2000, 1000, 0, 75},
        {249, 1000, 0, std::nullopt}, {500, 0, 0, std::nullopt}, {0, 1000, 0, std::nullopt}};
    for (const auto& row : rows) EXPECT_EQ(UpdateDownloadLog::milestone(row.received, row.expected, row.last), row.mark) << row.received << "/" << row.expected;
}

TEST(UpdateDownloadLogTest, StartedAndStall)
{
    UpdateDownloadLog::Attempt attempt;
    attempt.started("2.0", 1000, kT0);
    attempt.lastMilestone = 50;
    attempt.stallWarned = true;
    // A restart for the same version keeps the first found time and the stall flag but resets the
    // milestone, so percentages are logged again without a second stall warning.
    attempt.started("2.0", 900, at(30));
    EXPECT_EQ(attempt.foundAt, kT0);
    EXPECT_TRUE(attempt.stallWarned);
    EXPECT_EQ(attempt.lastMilestone, 0);
    // A different version resets both the found time and the stall flag.
    attempt.started("2.1", 900, at(60));
    EXPECT_EQ(attempt.foundAt, at(60));
    EXPECT_FALSE(attempt.stallWarned);

    const auto downloading = UpdatePhase::downloading("2.1");
    // The warning is due at 600 s after foundAt but not at 599 s; a ready phase, another version
    // or an earlier warning each suppress it.
    EXPECT_FALSE(UpdateDownloadLog::shouldWarnStall(downloading, attempt, at(60 + 599)));
    EXPECT_TRUE(UpdateDownloadLog::shouldWarnStall(downloading, attempt, at(60 + 600)));
    EXPECT_FALSE(UpdateDownloadLog::shouldWarnStall(UpdatePhase::ready("2.1"), attempt, at(60 + 600)));
    EXPECT_FALSE(UpdateDownloadLog::shouldWarnStall(UpdatePhase::downloading("2.2"), attempt, at(60 + 600)));
    attempt.stallWarned = true;
    EXPECT_FALSE(UpdateDownloadLog::shouldWarnStall(downloading, attempt, at(60 + 600)));
}

// ---------------------------------------------------------------- The driver

class AppUpdaterTest : public ::testing::Test {
protected:
    // Starting the queue's wall clock at kT0 makes the at() offsets match the times the driver
    // records.
    AppUpdaterTest() { queue.setWallTime(kT0); }

    // Rereads the whole trace on each call and cuts each line so it starts at "update: ", which
    // drops whatever the trace writes before it; every trace line in these tests must hold that
    // text.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::ifstream file(folder / "trace.log");
        for (std::string line; std::getline(file, line);) out.push_back(line.substr(line.find("update: ")));
        return out;
    }
    // Counts matching lines, not occurrences, so a line holding the text twice counts once.
    int linesWith(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : lines()) n += line.find(text) != std::string::npos;
        return n;
    }

    TestMainQueue queue;
    TempFolder folder;
    FakeUpdateFramework framework;
    // Members are built in declaration order, so the trace and updater can take the queue, folder
    // and framework declared above them, and they are destroyed first.
    WorkspaceTrace trace{queue.clock(), folder / "trace.log"};
    // The updater is given the temporary folder, which is where the progress tests below write the
    // partial files it reads.
    AppUpdater updater{framework, queue, queue.clock(), trace, folder.path()};
};

TEST_F(AppUpdaterTest, AFrameworkThatDoesNotStartLeavesThePhaseAndLogsWhy)
{
    framework.startError = "not available here";
    // A start error makes start() return false, leaving the default phase and no polling.
    EXPECT_FALSE(updater.start());
    EXPECT_EQ(updater.phase(), UpdatePhase{});
    EXPECT_FALSE(updater.polling());
    // Said in the program's log: in the workspace trace it would add a line at every start.
    EXPECT_TRUE(lines().empty());
}

TEST_F(AppUpdaterTest, AStartedFrameworkChecksInTheBackground)
{
    EXPECT_TRUE(updater.start());
    EXPECT_EQ(framework.backgroundChecks, 1);
    // Start asks for exactly one background check and writes a single trace line naming the
    // settings.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "update: the update framework started (checks=on downloads=on interval=86400s feed=https://updates.test/feed.xml)"}));
}

TEST_F(AppUpdaterTest, PhaseTable)
{
    struct Row {
        const char* name;
        UpdatePhase before;
        std::function<void(AppUpdater&)> event;
        UpdatePhase after;
    };
    // An item with an empty version stands for a failure report that names no version.
    const Item v{"2.0", 1000, false};
    const Item empty{"", 0, false};
    // The reply is ignored; these rows check only the phase that follows each event.
    auto reply = [](Choice) {};
    // Notable rows: being ready is not undone by a new find. A not-downloaded offer turns
    // downloading into fallback. An install ask with no version in hand stays none. The
    // framework's nothing-to-do abort is not treated as a failure.
    const Row rows[] = {
        {"found while none", {}, [&](AppUpdater& u) { u.foundValidUpdate(v); }, UpdatePhase::downloading("2.0")},
        {"found while ready", UpdatePhase::ready("1.9"), [&](AppUpdater& u) { u.foundValidUpdate(v); }, UpdatePhase::ready("1.9")},
        {"will install on quit", {}, [&](AppUpdater& u) { u.willInstallOnQuit(v, [] {}); }, UpdatePhase::ready("2.0")},
        {"offered downloaded", {}, [&](AppUpdater& u) { u.updateFound(v, Stage::downloaded, reply); }, UpdatePhase::ready("2.0")},
        {"offered not downloaded", UpdatePhase::downloading("2.0"), [&](AppUpdater& u) { u.updateFound(v, Stage::notDownloaded, reply); },
         UpdatePhase::fallback("2.0")},
        {"ready to install while downloading", UpdatePhase::downloading("2.0"), [&](AppUpdater& u) { u.readyToInstallAndRelaunch(reply); },
         UpdatePhase::ready("2.0")},
        {"ready to install while none", {}, [&](AppUpdater& u) { u.readyToInstallAndRelaunch(reply); }, UpdatePhase{}},
        {"download failed without a version", UpdatePhase::downloading("2.0"), [&](AppUpdater& u) { u.downloadFailed(empty, "gone"); }, UpdatePhase{}},
        {"aborted while downloading", UpdatePhase::downloading("2.0"),
         [&](AppUpdater& u) { u.aborted({"NSURLErrorDomain", -1001, "timed out"}); }, UpdatePhase::fallback("2.0")},
        {"nothing to do is no error", UpdatePhase::downloading("2.0"),
         [&](AppUpdater& u) { u.aborted({UpdateFramework::kErrorDomain, UpdateFramework::kNothingToDo, "none"}); }, UpdatePhase::downloading("2.0")},
        {"aborted while ready", UpdatePhase::ready("2.0"), [&](AppUpdater& u) { u.aborted({"x", 1, "y"}); }, UpdatePhase::ready("2.0")},
        {"updater error while ready", UpdatePhase::ready("2.0"), [&](AppUpdater& u) { u.updaterError("bad", {}); }, UpdatePhase::fallback("2.0")},
        {"dismissed without an offer", UpdatePhase::ready("2.0"), [&](AppUpdater& u) { u.dismissInstallation(); }, UpdatePhase::ready("2.0")},
    };
    // Moves a fresh updater into the starting phase through the same callbacks under test: a find
    // gives downloading, install on quit gives ready, and a failed download gives fallback.
    auto set = [&](AppUpdater& u, const UpdatePhase& phase) {
        const Item item{phase.version, 0, false};
        switch (phase.kind) {
        case UpdatePhase::Kind::none: break;
        case UpdatePhase::Kind::downloading: u.foundValidUpdate(item); break;
        case UpdatePhase::Kind::ready: u.willInstallOnQuit(item, [] {}); break;
        case UpdatePhase::Kind::fallback: u.downloadFailed(item, "x"); break;
        }
    };
    // Each row gets its own updater so no phase carries over, though all rows share the fixture's
    // framework, queue and trace.
    for (const auto& row : rows) {
        AppUpdater u{framework, queue, queue.clock(), trace, folder.path()};
        set(u, row.before);
        row.event(u);
        EXPECT_EQ(u.phase(), row.after) << row.name;
    }
}

TEST_F(AppUpdaterTest, NothingToDoLeavesNoTrace)
{
    // The nothing-to-do abort writes no trace line at all.
    updater.aborted({UpdateFramework::kErrorDomain, UpdateFramework::kNothingToDo, "no update"});
    EXPECT_TRUE(lines().empty());
}

TEST_F(AppUpdaterTest, OfferedThenDismissedFallsBack)
{
    std::vector<Choice> replies;
    // A downloaded offer followed by a dismissal falls back without ever answering the offer.
    updater.updateFound({"2.0", 0, false}, Stage::downloaded, [&](Choice c) { replies.push_back(c); });
    updater.dismissInstallation();
    EXPECT_EQ(updater.phase(), UpdatePhase::fallback("2.0"));
    EXPECT_TRUE(replies.empty());
}

TEST_F(AppUpdaterTest, RestartInstallsAndTheNextAskIsAnsweredAtOnce)
{
    updater.install(); // nothing prepared
    int installs = 0;
    updater.willInstallOnQuit({"2.0", 0, false}, [&] { ++installs; });
    // The install callback given to willInstallOnQuit runs once. After that, the framework's ask
    // to install and relaunch is answered with install at once and logged as clicked.
    updater.install();
    EXPECT_EQ(installs, 1);
    std::vector<Choice> replies;
    updater.readyToInstallAndRelaunch([&](Choice c) { replies.push_back(c); });
    EXPECT_EQ(replies, std::vector<Choice>{Choice::install});
    EXPECT_EQ(linesWith("update: install and relaunch 2.0 (clicked)"), 1);
}

TEST_F(AppUpdaterTest, FoundTwiceWarnsOnceAfter601Seconds)
{
    // Each find arms a later check. The second find, 100 s in, keeps the first found time, so the
    // first check warns just after 600 s and the later one sees the warning already given.
    updater.foundValidUpdate({"2.0", 0, false});
    queue.advanceBy(100s);
    updater.foundValidUpdate({"2.0", 0, false});
    queue.advanceBy(500s); // 600 s after the first report: not yet checked
    EXPECT_EQ(linesWith("still not prepared"), 0);
    queue.advanceBy(1s);
    EXPECT_EQ(linesWith("update: download of 2.0 still not prepared after 10 min"), 1);
    queue.advanceBy(200s); // the second check finds the warning given
    EXPECT_EQ(linesWith("still not prepared"), 1);
}

TEST_F(AppUpdaterTest, AFoundUpdateWhileReadyNeverWarns)
{
    updater.willInstallOnQuit({"2.0", 0, false}, [] {});
    // Once ready, a later find leaves the phase at ready, so no stall warning is ever written.
    updater.foundValidUpdate({"2.0", 0, false});
    queue.advanceBy(700s);
    EXPECT_EQ(linesWith("still not prepared"), 0);
    EXPECT_EQ(updater.phase(), UpdatePhase::ready("2.0"));
}

TEST_F(AppUpdaterTest, ProgressLinesFromThePartialFile)
{
    updater.foundValidUpdate({"2.0", 1000, false});
    // The expected size comes from the item, and willDownload starts polling the folder for
    // partial files.
    updater.willDownload({"2.0", 1000, false});
    EXPECT_TRUE(updater.polling());
    // 600 of 1000 bytes seen at the first 5 s poll is 60%, logged as the 50% milestone with the
    // elapsed seconds.
    AtomicFile::write(folder / "CFNetworkDownload_x.tmp", std::string(600, 'x'));
    queue.advanceBy(5s);
    queue.advanceBy(5s); // the same 50 % is not written again
    // Finishing stops polling and logs the time since kT0: two 5 s advances give 10s.
    updater.finishedDownload({"2.0", 1000, false});
    EXPECT_FALSE(updater.polling());
    const auto all = lines();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], "update: found 2.0");
    EXPECT_EQ(all[1], "update: download of 2.0 started (1000 bytes expected)");
    EXPECT_EQ(all[2], "update: download of 2.0 at 50% (600 of 1000 bytes, 5s)");
    EXPECT_EQ(all[3], "update: download of 2.0 finished after 10s");
}

TEST_F(AppUpdaterTest, AFeedWithoutSizesSaysSoAndLogsNoPercentages)
{
    // With size 0 the started line says the size is missing, and no milestone is due for an
    // expected size of 0, so no percentage is ever logged.
    updater.foundValidUpdate({"2.0", 0, false});
    updater.willDownload({"2.0", 0, false});
    AtomicFile::write(folder / "CFNetworkDownload_x.tmp", std::string(600, 'x'));
    queue.advanceBy(15s);
    EXPECT_EQ(linesWith("update: download of 2.0 started (size not in the feed)"), 1);
    EXPECT_EQ(linesWith("%"), 0);
}
