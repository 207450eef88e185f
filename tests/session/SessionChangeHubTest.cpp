/*
 * Checks the order in which SessionChangeHub calls the app's parts. Each fake part appends a line
 * to one shared log, the controller's token provider logs warm and the did log's callback logs
 * meet, so one vector compare shows the whole sequence. A real SessionReader and SessionController
 * sit over a fake backend on a test queue. readSession loads a live row, and then hub.run() is
 * called either directly or from the reader's onUpdate.
 */
#include "FakeSessionBackend.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "store/FeatureFlags.h"
#include "backend/SupabaseClient.h"
#include "session/SessionChangeHub.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "store/ZelkorDidLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Call = FakeSessionBackend::Call;

namespace {

// The parts the hub calls, each writing what it was asked into one log.
class Recorder {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void note(std::string line) const { log_.push_back(std::move(line)); }

private:
    // A reference, so every recorder writes into the fixture's one log; the fixture declares log
    // before the recorders.
    std::vector<std::string>& log_;
};

struct RecordingDelegate final : SessionChangeHub::AppDelegate, Recorder {
    using Recorder::Recorder;
    void closeTidyUpHintIfSessionEnded() override { note("closeTidyUpHintIfSessionEnded"); }
    void noteGuidedIfNew() override { note("noteGuidedIfNew"); }
    void refreshStatusIcon() override { note("refreshStatusIcon"); }
    void armDueReminders(bool force) override { note(force ? "armDueReminders(force)" : "armDueReminders"); }
    void pickupsSessionChanged() override { note("pickupsSessionChanged"); }
};

struct RecordingPanel final : SessionChangeHub::PanelModel, Recorder {
    using Recorder::Recorder;
    void refresh() override { note("panel.refresh"); }
    void setStartingCommitmentId(std::optional<std::string> id) override { note("panel.startingCommitmentId=" + id.value_or("none")); }
};

struct RecordingFlipTimer final : SessionChangeHub::FlipTimerController, Recorder {
    using Recorder::Recorder;
    void refresh() override { note("flipTimer.refresh"); }
};

struct RecordingDriftMonitor final : SessionChangeHub::DriftMonitor, Recorder {
    using Recorder::Recorder;
    // Keeps the last value as well as logging it, because tests check the number itself.
    void setCommittedRemainingMs(std::optional<double> ms) override
    {
        remaining = ms;
        note("drift.committedRemainingMs");
    }
    std::optional<double> remaining;
};

struct RecordingWorkspace final : SessionChangeHub::DynamicWorkspaceController, Recorder {
    using Recorder::Recorder;
    void attachToSession(const std::string& sessionId, const std::string& commitmentId) override { note("workspace.attach " + sessionId + " " + commitmentId); }
    void detachIfUnprepared() override { note("workspace.detach"); }
};

// The planned start and end are one hour apart; leaving the start out leaves the session with no
// committed length.
json sessionRow(bool withPlannedStart = true)
{
    json row = {{"id", "s1"}, {"commitment_id", "c1"}, {"state", "active"}, {"mode", "guard"}, {"planned_end", "2026-01-01T10:00:00.000Z"},
        {"actual_start_ms", "1767258000000"}};
    if (withPlannedStart) row["planned_start"] = "2026-01-01T09:00:00.000Z";
    return row;
}

class SessionChangeHubTest : public ::testing::Test {
protected:
    SessionChangeHubTest()
    {
        reader->tokenProvider = [](auto answer) { answer("tok"); };
        // Logs warm whenever the controller asks for a token, so a controller call made by the hub
        // shows up in the sequence.
        controller->tokenProvider = [this](auto answer) {
            log.push_back("warm");
            answer("tok");
        };
        // Empty replies by default mean a plain refresh finds no live session.
        backend.answer(Call::currentSession, 200, "[]");
        for (Call call : {Call::commitmentDetail, Call::openCommitments, Call::recentSessions, Call::firstSession, Call::latestEvent, Call::stuckSpan})
            backend.answer(call, 200, "[]");
        backend.answer(Call::maxMacSeq, 200, "[]");
    }

    // Serves the row and a commitment outcome, then drains the queue so the view is active before
    // the test continues.
    void readSession(const json& row)
    {
        backend.answer(Call::currentSession, 200, json::array({row}).dump());
        backend.answer(Call::commitmentDetail, 200, R"([{"outcome":"Ship it"}])");
        reader->refresh();
        queue.runUntilIdle();
        ASSERT_TRUE(reader->view().active);
    }

    TestMainQueue queue; // outlives everything that posts to it
    FakeHttpTransport http{queue};
    FakeSessionBackend backend{http};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{"https://backend.test", "pk_test"}, http, queue, queue.clock());
    std::shared_ptr<SessionReader> reader = std::make_shared<SessionReader>(supa, queue, queue.clock());
    std::shared_ptr<SessionController> controller = std::make_shared<SessionController>(supa, queue, queue.clock());
    std::vector<std::string> log;
    // The second callback logs meet on each record, placing the did update in the run order.
    ZelkorDidLog zelkorDid{[] { return std::nullopt; }, [this](const ZelkorDid&) { log.push_back("meet"); }, queue.clock()};
    RecordingDelegate delegate{log};
    RecordingPanel panel{log};
    RecordingFlipTimer flipTimer{log};
    RecordingDriftMonitor drift{log};
    RecordingWorkspace workspace{log};
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    // Members initialise in declaration order, so every part handed to the hub already exists when
    // the hub is built.
    SessionChangeHub hub{*reader, {delegate, panel, flipTimer, drift, workspace, *controller, zelkorDid}, flags, queue.clock()};
};

} // namespace

TEST_F(SessionChangeHubTest, WithALiveSessionEveryStepRunsInOrder)
{
    readSession(sessionRow());
    // Advancing 600 s makes the expected remaining time 3600000 − 600000 = 3000000 ms.
    queue.advanceBy(Seconds(600));
    log.clear();

    hub.run();

    // The seven general steps come first. Warming, the did record, the starting id and the
    // workspace attach follow only when a session is live.
    EXPECT_EQ(log, (std::vector<std::string>{"closeTidyUpHintIfSessionEnded", "noteGuidedIfNew", "panel.refresh", "refreshStatusIcon", "flipTimer.refresh",
                       "armDueReminders", "pickupsSessionChanged", "warm", "meet", "panel.startingCommitmentId=none", "drift.committedRemainingMs",
                       "workspace.attach s1 c1"}));
    EXPECT_EQ(drift.remaining, 3000000.0); // an hour planned, ten minutes worked
    EXPECT_EQ(zelkorDid.record().sessionId, "s1");
}

TEST_F(SessionChangeHubTest, WithoutALiveSessionTheSessionStepsAreSkipped)
{
    reader->refresh();
    queue.runUntilIdle();
    // A stale value shows that the hub clears the remaining time rather than leaving it.
    drift.remaining = 1.0;
    log.clear();

    hub.run();

    // There is no warm, meet or starting id. The drift monitor is still told, with no value, and
    // the workspace detaches.
    EXPECT_EQ(log, (std::vector<std::string>{"closeTidyUpHintIfSessionEnded", "noteGuidedIfNew", "panel.refresh", "refreshStatusIcon", "flipTimer.refresh",
                       "armDueReminders", "pickupsSessionChanged", "drift.committedRemainingMs", "workspace.detach"}));
    EXPECT_EQ(drift.remaining, std::nullopt);
}

TEST_F(SessionChangeHubTest, WithTheDynamicSwitchOffTheWorkspaceIsLeftAlone)
{
    // The switch is set after the hub is built, yet it still affects both the empty run and the
    // live run.
    defaults.set("ZelkorWorkspaceDynamicExplicit", false);
    hub.run();
    readSession(sessionRow());
    hub.run();
    for (const auto& line : log) {
        EXPECT_FALSE(line.starts_with("workspace.")) << line;
    }
}

TEST_F(SessionChangeHubTest, ASessionWithoutAPlannedStartHasNoRemainingTime)
{
    // Without a planned start the committed length is undefined, so even a live session gives no
    // remaining time.
    readSession(sessionRow(false));
    drift.remaining = 1.0;
    hub.run();
    EXPECT_EQ(drift.remaining, std::nullopt);
}

TEST_F(SessionChangeHubTest, AnOptimisticChangeRunsTheHubAtOnceAndEachReadAgain)
{
    int runs = 0;
    reader->onUpdate = [&] {
        ++runs;
        hub.run();
    };
    readSession(sessionRow());
    runs = 0;

    // applyOptimistic calls onUpdate synchronously, with no queue work; the refresh that follows
    // triggers one more run.
    reader->applyOptimistic("s1", "paused");
    EXPECT_EQ(runs, 1);
    reader->refresh();
    queue.runUntilIdle();
    EXPECT_EQ(runs, 2);
}
