/*
 * Checks StartRoad's start sequence on the scripted rig. Each hook logs a line, so a test asserts
 * on the exact order of steps one start produced. The backend answers startSession with s-new by
 * default. Preflight resolution is posted to the queue and answers with the preflight member,
 * which stays empty unless a test sets it. Tests run the queue until idle after each start and
 * advance the queue's clock to check delayed hints, and they switch workspace behaviour through
 * feature-flag keys written into fake user defaults.
 */
#include "FakeUserDefaults.h"
#include "SessionRoadsRig.h"
#include "session/StartRoad.h"
#include "store/FeatureFlags.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;
using Call = FakeSessionBackend::Call;

namespace {

std::string describe(const StartOutcome& outcome)
{
    // A Decide outcome prints the commitment, the opening names joined by commas, and the fixable
    // count, as in "decide c1 [Editor,docs.example.com] 4".
    if (const auto* d = std::get_if<StartOutcome::Decide>(&outcome.value)) {
        std::string names;
        for (const auto& name : d->prepare.opening) names += (names.empty() ? "" : ",") + name;
        return "decide " + d->prepare.commitmentId + " [" + names + "] " + std::to_string(d->prepare.fixable);
    }
    if (const auto* f = std::get_if<StartOutcome::Failed>(&outcome.value)) return "failed " + f->message;
    if (std::holds_alternative<StartOutcome::Started>(outcome.value)) return "started";
    // Any other alternative prints as window.
    return "window";
}

class StartRoadTest : public ::testing::Test, protected SessionRoadsRig {
protected:
    StartRoadTest()
    {
        backend.answer(Call::startSession, 200, R"({"sessionId":"s-new"})");
        auto& h = road->hooks;
        h.startingCommitmentId = [this] { return starting; };
        h.setStartingCommitmentId = [this](std::optional<std::string> id) {
            starting = id;
            log.push_back("starting " + id.value_or("none"));
        };
        h.resolvePreflight = [this](const std::string& id, const std::optional<std::string>& workspaceId, WallTime, auto done) {
            log.push_back("resolve " + id + (workspaceId ? " " + *workspaceId : ""));
            // done is posted rather than called, so the start continues on a later queue turn.
            queue.post([this, done] { done(preflight); });
        };
        h.openStartSheet = [this](const StartPreflight& p) { log.push_back("sheet " + p.commitmentId); };
        h.firstSession = [this] { return firstSession; };
        h.userId = [this] { return userId; };
        h.withdrawPickup = [this](const std::string& id) { log.push_back("withdrawPickup " + id); };
        h.nextAsk = [this](const std::string&) { return nextAsk; };
        h.dropNextAsk = [this](const std::string& user) { log.push_back("dropNextAsk " + user); };
        // insert(...).second is true only the first time a name goes in, so a claimed milestone is
        // reported once.
        h.claimMilestone = [this](const std::string&, const std::string& name) { return claimed.insert(name).second; };
        h.reportMilestone = [this](const std::string& name) { log.push_back("milestone " + name); };
        h.playCue = [this](const std::string& cue) { log.push_back("cue " + cue); };
        h.refreshReaderSoon = [this] { log.push_back("reader.refreshSoon"); };
        h.refreshDriftSession = [this] { log.push_back("drift.refreshSession"); };
        h.showToday = [this] { log.push_back("showToday"); };
        h.removeFromWorkspace = [this](const std::string& id, const StartPreflight&) { log.push_back("removeFromWorkspace " + id); };
        h.registerPlanned = [this](const StartPreflight&, const std::string& sessionId) { log.push_back("registerPlanned " + sessionId); };
        h.prepare = [this](const StartPreflight&, const std::string& sessionId, WorkspaceMode mode, std::function<void(bool)> done) {
            log.push_back("prepare " + sessionId + " " + std::string(WorkspaceModes::rawValue(mode)));
            // The done callback is kept in prepared, leaving the preparation unfinished until a
            // test calls it.
            prepared = std::move(done);
        };
        h.rememberStart = [this](const StartPreflight&) { log.push_back("rememberStart"); };
        h.workspaceSettled = [this](WallTime) { log.push_back("workspaceSettled"); };
        h.offerTidyUpHint = [this](const std::string& sessionId, bool prepared) {
            log.push_back("tidyUp " + sessionId + (prepared ? " prepared" : " plain"));
        };
    }

    StartRoad::Report report()
    {
        // Logs each outcome as report followed by describe(outcome).
        return [this](StartOutcome outcome) { log.push_back("report " + describe(outcome)); };
    }

    static StartPreflight worthPreparing()
    {
        StartPreflight p;
        p.commitmentId = "c1";
        p.worthPreparing = true;
        p.definitionOfDone = "Sent";
        p.minimumProgress = "Outline";
        p.launchableNames = {"Editor", "docs.example.com"};
        // The census gives something ready and something for the browser; the "nothing to open"
        // case sets both to zero.
        p.census = {.ready = 1, .browser = 1, .needsChoice = 1, .unavailable = 2, .removed = 4, .needsDestination = 1};
        return p;
    }

    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    std::shared_ptr<StartRoad> road = std::make_shared<StartRoad>(controller, flags, queue, queue.clock());
    std::optional<std::string> starting;
    std::optional<StartPreflight> preflight;
    // The guided first session test sets this to never to get the tidy-up hint.
    FirstSession::Read firstSession = FirstSession::Read::ran;
    std::optional<std::string> userId = "u1";
    std::optional<WallTime> nextAsk;
    std::set<std::string> claimed;
    std::function<void(bool)> prepared;
};

TEST_F(StartRoadTest, AStartWithoutAPreflightRunsTheSuccessStepsInOrder)
{
    // No preflight is set, so resolution answers empty and the start goes straight to the backend.
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, report());
    queue.runUntilIdle();
    // The milestone line appears because claimed starts empty, and the report comes before every
    // follow-up step.
    EXPECT_EQ(log, (std::vector<std::string>{"starting c1", "resolve c1", "report started", "withdrawPickup c1", "milestone mac_first_session_started",
                       "cue coin", "reader.refreshSoon", "drift.refreshSession", "showToday"}));
    EXPECT_EQ(FakeSessionBackend::bodyOf(backend.requestsOf(Call::startSession).at(0))["commitmentId"], "c1");
    EXPECT_EQ(starting, "c1"); // the hub clears it with the next read

    // The milestone is claimed once; a later start records nothing.
    starting.reset();
    log.clear();
    // An empty Report: the road runs without reporting.
    road->startSessionFromMac("c2", std::nullopt, std::nullopt, {});
    queue.runUntilIdle();
    EXPECT_EQ(std::count(log.begin(), log.end(), "milestone mac_first_session_started"), 0);
}

TEST_F(StartRoadTest, ASecondStartIsIgnoredWhileOneIsPending)
{
    // hold keeps the startSession reply pending, so the first start stays in flight.
    backend.hold(Call::startSession);
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, report());
    queue.runUntilIdle();
    road->startSessionFromMac("c2", std::nullopt, CoachLaunchChoice::focus, report());
    queue.runUntilIdle();
    // The second call makes no request and logs nothing while the guard holds c1.
    EXPECT_EQ(backend.count(Call::startSession), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"starting c1", "resolve c1"}));
}

TEST_F(StartRoadTest, WithBothWorkspaceFlagsOffNoPreflightIsResolved)
{
    // With both flags off, the second line is already the report, so no resolve line is written
    // even though a preflight is set.
    defaults.set("ZelkorWorkspaceLaunch", false);
    defaults.set("ZelkorUnifiedPrepare", false);
    preflight = worthPreparing();
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, report());
    queue.runUntilIdle();
    EXPECT_EQ(log.at(1), "report started");
}

TEST_F(StartRoadTest, AFailedStartClearsTheGuardAndReportsTheSentence)
{
    backend.answer(Call::startSession, 500, "{}");
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, report());
    queue.runUntilIdle();
    // The guard is cleared just before the report, so its line is the second last.
    EXPECT_EQ(log.at(log.size() - 2), "starting none");
    EXPECT_EQ(log.back(), "report failed That didn’t start. It’s on today, so you can start it there.");
    EXPECT_FALSE(starting);
}

TEST_F(StartRoadTest, ADeclinedBlockingSessionEndsTheStartAsFailed)
{
    std::function<void()> decline;
    // Keeps only the decline callback and drops retry.
    controller->onSessionAlreadyLive = [&](const std::string&, std::function<void()>, std::function<void()> no) { decline = std::move(no); };
    // A 409 with session_live names the blocking session and hands the start to the already-live
    // hook.
    backend.answer(Call::startSession, 409, R"({"error":"session_live","sessionId":"s-old"})");
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, report());
    queue.runUntilIdle();
    // While the offer is open, the guard still holds c1.
    EXPECT_EQ(starting, "c1");
    ASSERT_TRUE(decline);
    decline();
    queue.runUntilIdle();
    EXPECT_FALSE(starting);
    EXPECT_EQ(log.back(), "report failed That didn’t start. It’s on today, so you can start it there.");
}

// The decision after the preflight, one row per case.
TEST_F(StartRoadTest, ThePreflightDecidesBetweenStartingAskingTheCoachAndTheSheet)
{
    struct Case {
        const char* name;
        std::function<void(StartPreflight&)> shape;
        std::optional<CoachLaunchChoice> choice;
        bool withReport;
        std::vector<std::string> expected; // after "starting c1", "resolve c1"
    };
    // The success tail without the milestone line, because each case pre-claims it.
    const std::vector<std::string> startedPlain{"report started", "withdrawPickup c1", "cue coin", "reader.refreshSoon", "drift.refreshSession", "showToday"};
    auto plus = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases{
        {"not worth preparing", [](StartPreflight& p) { p.worthPreparing = false; }, std::nullopt, true, startedPlain},
        {"coach without a choice", [](StartPreflight&) {}, std::nullopt, true, {"starting none", "report decide c1 [Editor,docs.example.com] 4"}},
        {"coach, focus", [](StartPreflight&) {}, CoachLaunchChoice::focus, true,
            plus(startedPlain, {"removeFromWorkspace c1", "prepare s-new focus", "rememberStart"})},
        {"coach, as is", [](StartPreflight&) {}, CoachLaunchChoice::asIs, true, plus(startedPlain, {"removeFromWorkspace c1", "registerPlanned s-new"})},
        {"remembered mode", [](StartPreflight& p) { p.preferredMode = WorkspaceMode::fresh; }, std::nullopt, true,
            plus(startedPlain, {"removeFromWorkspace c1", "prepare s-new fresh", "rememberStart"})},
        {"blank finish line, coach choice", [](StartPreflight& p) { p.definitionOfDone = ""; }, CoachLaunchChoice::focus, true,
            {"sheet c1", "report window"}},
        {"blank finish line, remembered mode", [](StartPreflight& p) {
             // A blank minimum progress together with a remembered mode still leads to the sheet.
             p.minimumProgress = "";
             p.preferredMode = WorkspaceMode::launch;
         },
            std::nullopt, true, {"sheet c1", "report window"}},
        {"main window", [](StartPreflight&) {}, std::nullopt, false, {"sheet c1"}},
        {"nothing to open", [](StartPreflight& p) { p.census.ready = p.census.browser = 0; }, std::nullopt, true, {"sheet c1", "report window"}},
    };
    // Each case starts from a fresh log, a cleared guard, the claimed milestone and the full
    // worthPreparing preflight; then shape edits the preflight.
    for (const auto& c : cases) {
        log.clear();
        starting.reset();
        claimed = {"mac_first_session_started"};
        preflight = worthPreparing();
        c.shape(*preflight);
        // withReport false passes an empty Report; the main window case shows the road then stops
        // at the sheet with no report line.
        road->startSessionFromMac("c1", std::nullopt, c.choice, c.withReport ? report() : StartRoad::Report{});
        queue.runUntilIdle();
        // The case name is printed on a mismatch.
        EXPECT_EQ(log, plus({"starting c1", "resolve c1"}, c.expected)) << c.name;
    }
}

TEST_F(StartRoadTest, WithoutUnifiedPrepareAPreflightIsWorthItWhenSomethingOpensAndIsAlwaysSettled)
{
    // With unified prepare off, worthPreparing false and a blank finish line still end in prepare
    // in the remembered focus mode while the census has launchable items.
    defaults.set("ZelkorUnifiedPrepare", false);
    preflight = worthPreparing();
    preflight->worthPreparing = false;
    preflight->definitionOfDone = "";
    preflight->preferredMode = WorkspaceMode::focus;
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, {});
    queue.runUntilIdle();
    EXPECT_NE(std::find(log.begin(), log.end(), "prepare s-new focus"), log.end());
}

TEST_F(StartRoadTest, AGuidedFirstSessionOffersTheTidyUpHintAfterTheStartOrThePreparation)
{
    firstSession = FirstSession::Read::never;
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, {});
    queue.runUntilIdle();
    // No hint 1.4 s after the start; at 1.5 s it appears as plain.
    queue.advanceBy(1.4s);
    EXPECT_EQ(std::count(log.begin(), log.end(), "tidyUp s-new plain"), 0);
    queue.advanceBy(0.1s);
    EXPECT_EQ(log.back(), "tidyUp s-new plain");

    // Prepared in a mode: 1.5 s after the workspace is ready.
    log.clear();
    starting.reset();
    preflight = worthPreparing();
    // A remembered focus mode makes the start prepare the workspace, with done held in prepared.
    preflight->preferredMode = WorkspaceMode::focus;
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, {});
    queue.runUntilIdle();
    // Five seconds pass with the preparation unfinished and no hint, which shows the delay counts
    // from the workspace being ready.
    queue.advanceBy(5s);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(std::count(log.begin(), log.end(), "tidyUp s-new prepared"), 0);
    // Finishing the preparation logs workspaceSettled at once, and the hint follows 1.5 s later.
    prepared(true);
    EXPECT_EQ(log.back(), "workspaceSettled");
    queue.advanceBy(1.5s);
    EXPECT_EQ(log.back(), "tidyUp s-new prepared");
}

TEST_F(StartRoadTest, TodaysFirstSessionReminderIsDroppedOnlyWhenItIsStillAheadToday)
{
    struct Case {
        std::optional<Seconds> ahead;
        bool dropped;
    };
    // The test clock starts at midnight UTC plus some hours; keep the
    // reminder within the same local day by staying close to now.
    for (const Case& c : {Case{std::nullopt, false}, Case{-60s, false}, Case{60s, true}, Case{Seconds(48 * 3600), false}}) {
        log.clear();
        starting.reset();
        // The offset is converted to whole seconds before it is added to the queue's now.
        nextAsk = c.ahead ? std::optional(queue.now() + std::chrono::duration_cast<std::chrono::seconds>(*c.ahead)) : std::nullopt;
        road->startSessionFromMac("c1", std::nullopt, std::nullopt, {});
        queue.runUntilIdle();
        EXPECT_EQ(std::count(log.begin(), log.end(), "dropNextAsk u1"), c.dropped ? 1 : 0);
    }
    // With the guided first session flag off, no reminder is dropped even when one is 60 s ahead.
    defaults.set("ZelkorGuidedFirstSession", false);
    log.clear();
    starting.reset();
    nextAsk = queue.now() + 60s;
    road->startSessionFromMac("c1", std::nullopt, std::nullopt, {});
    queue.runUntilIdle();
    EXPECT_EQ(std::count(log.begin(), log.end(), "dropNextAsk u1"), 0);
}

} // namespace
