/*
 * Runs the session's roads (start, moves, overtime and away pauses) on the program's own objects
 * against the local dev server, and checks each step by reading rows back. SetUp signs in, wires
 * the reader and controller, and gives each road its hooks. live returns the reader's active
 * session, the refresh hooks bump a counter that settled() waits on, and the away road reads an
 * idle time the test sets. AwayPauses sees time through LaterClock, so the test can move its wall
 * clock forward without waiting while everything else keeps the live clock. The single test walks
 * one session from start to finish in order, and each step relies on the state the previous step
 * left.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "ReaderControllerWiring.h"
#include "SpinEventLoop.h"
#include "backend/SupabaseClient.h"
#include "platform/LiveClock.h"
#include "platform/LiveHttpTransport.h"
#include "platform/LiveMainQueue.h"
#include "session/AwayPauses.h"
#include "session/MoveActions.h"
#include "session/Overtime.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/FeatureFlags.h"
#include "store/ZelkorDidLog.h"
#include "FakeUserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace std::chrono;

namespace {

// The wall clock moved on by a set span: the user was away that long.
class LaterClock final : public Clock {
public:
    explicit LaterClock(const Clock& inner) : inner_(inner) {}
    // Only now() is shifted: the span is converted to the system clock's tick and added to the
    // wall time, while uptime() stays live.
    WallTime now() const override { return inner_.now() + duration_cast<system_clock::duration>(shift); }
    MonoTime uptime() const override { return inner_.uptime(); }
    // Zero until the test sets it, so the clock starts unshifted.
    Seconds shift{0};

private:
    const Clock& inner_;
};

// The session's roads on the program's own services against the local
// backend: every step is read back from the server.
class SessionRoadsLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        user = client.signIn("roads@example.com");
        // Answers at once with the signed-in user's access token.
        auto provider = [this](auto answer) { answer(user.accessToken); };
        wireReaderAndController(*reader, *controller, user.accessToken, updates, errors);
        // Each road sees the live session through the reader's last view, so the test calls read()
        // before any step that needs a fresh state.
        auto live = [this] { return reader->view().active; };
        // The roads' refresh requests are only counted; the test does its own read() afterwards.
        auto soon = [this] { ++refreshes; };

        auto& s = startRoad->hooks;
        // The start road's in-flight guard is kept in the fixture's starting member.
        s.startingCommitmentId = [this] { return starting; };
        s.setStartingCommitmentId = [this](std::optional<std::string> id) { starting = id; };
        s.refreshReaderSoon = soon;
        moves->tokenProvider = provider;
        moves->hooks.live = live;
        // AI is always on for the moves road.
        moves->hooks.aiEnabled = [] { return true; };
        moves->hooks.refreshReaderSoon = soon;
        overtime->tokenProvider = provider;
        overtime->hooks.live = live;
        overtime->hooks.refreshReader = soon;
        away->hooks.live = live;
        // Idle time comes from the test's idle member instead of real input.
        away->hooks.secondsSinceAnyInput = [this] { return idle; };
    }

    const SessionView::Active& read()
    {
        const int before = updates;
        reader->refresh();
        spinUntil([&] { return updates > before && reader->view().active; });
        EXPECT_TRUE(reader->view().active);
        return *reader->view().active;
    }
    json movesStored(const std::string& commitmentId)
    {
        // Returns the moves array of the first matching row, so the commitment must exist.
        return DevServerClient::json(client.get(user, "/rest/v1/commitments?select=moves&id=eq." + commitmentId))[0]["moves"];
    }
    // Waits for the next write the road asks to be re-read after.
    void settled(int before) { spinUntil([&] { return refreshes > before; }); }

    DevServerHarness server;
    DevServerClient client{server};
    LiveMainQueue queue;
    LiveClock clock;
    // Only the away road is given this clock.
    LaterClock later{clock};
    LiveHttpTransport http;
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{server.url(), server.publishableKey()}, http, queue, clock);
    std::shared_ptr<SessionReader> reader = std::make_shared<SessionReader>(supa, queue, clock);
    std::shared_ptr<SessionController> controller = std::make_shared<SessionController>(supa, queue, clock);
    // Built with a function that returns nullopt and one that ignores the record it receives; the
    // test inspects entries through record().
    ZelkorDidLog did{[] { return std::nullopt; }, [](const ZelkorDid&) {}, clock};
    std::shared_ptr<StartRoad> startRoad = std::make_shared<StartRoad>(controller, flags, queue, clock);
    std::shared_ptr<MoveActions> moves = std::make_shared<MoveActions>(supa, controller, did, queue, clock);
    std::shared_ptr<Overtime> overtime = std::make_shared<Overtime>(supa, controller, did, queue, clock);
    std::shared_ptr<AwayPauses> away = std::make_shared<AwayPauses>(controller, did, later);
    DevServerClient::User user;
    std::optional<std::string> starting;
    Seconds idle{0};
    int updates = 0;
    int refreshes = 0;
    std::vector<std::string> errors;
};

} // namespace

TEST_F(SessionRoadsLiveTest, StartStepsExtendPausesAndFinishAreReadBack)
{
    const std::string commitmentId =
        client.seedCommitment(user, json{{"outcomeStatement", "Ship the draft"}, {"plannedMinutes", 25}, {"firstAction", "Open the draft"}})["id"];

    // Start.
    std::vector<std::string> reports;
    startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, [&](StartOutcome outcome) {
        // The report arrives once, and any outcome other than Started is recorded as other.
        reports.push_back(std::holds_alternative<StartOutcome::Started>(outcome.value) ? "started" : "other");
    });
    spinUntil([&] { return !reports.empty(); });
    // On failure, the first collected error is printed beside the mismatch.
    ASSERT_EQ(reports, (std::vector<std::string>{"started"})) << (errors.empty() ? "" : errors.front());
    const auto started = read();
    EXPECT_EQ(started.commitmentId, commitmentId);
    EXPECT_EQ(started.state, "active");
    const std::string sessionId = started.sessionId;

    // Take a stuck move: recorded on the session, then the standing step.
    std::optional<std::optional<std::string>> took;
    int before = refreshes;
    // The notice callback gets nullopt on success, which the test checks through *took being
    // false.
    moves->takeMove(StuckReason::tooLarge, "Outline the intro", false, [&](std::optional<std::string> notice) { took = notice; });
    settled(before);
    ASSERT_TRUE(took);
    EXPECT_FALSE(*took);
    // The first action seeds the list; the taken move stands before it.
    json stored = movesStored(commitmentId);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["text"], "Outline the intro");
    EXPECT_EQ(stored[0]["state"], "pending");
    EXPECT_EQ(stored[1]["text"], "Open the draft");
    // The session's recoveryActions data records the taken move exactly once.
    const json recoveries = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=data->recoveryActions&id=eq." + sessionId));
    EXPECT_EQ(recoveries[0]["recoveryActions"].size(), 1u) << recoveries;

    // Complete the standing step.
    read();
    std::optional<std::optional<std::string>> completed;
    before = refreshes;
    // The move id comes from the stored row placed first.
    moves->completeMove(stored[0]["id"].get<std::string>(), "Outline the intro", [&](std::optional<std::string> notice) { completed = notice; });
    settled(before);
    ASSERT_TRUE(completed);
    EXPECT_FALSE(*completed);
    EXPECT_EQ(movesStored(commitmentId)[0]["state"], "done");

    // Extend by 15 minutes: the planned end moves and the log says so.
    const WallTime plannedEnd = *read().plannedEnd;
    before = refreshes;
    overtime->extendSession(15);
    settled(before);
    const auto extended = read();
    ASSERT_TRUE(extended.plannedEnd);
    // The difference of planned ends is truncated to whole minutes, so it must come to 15.
    EXPECT_EQ(duration_cast<minutes>(*extended.plannedEnd - plannedEnd).count(), 15);
    ASSERT_FALSE(did.record().entries.empty());
    EXPECT_EQ(did.record().entries.back().kind, ZelkorDid::Kind::extended);
    // The did log's detail carries the minutes as text.
    EXPECT_EQ(did.record().entries.back().detail, "15");

    // The screen locks: paused "locked".
    away->pauseForAway(Away::Cause::locked);
    // The wait keys on the did log's last entry because pauseForAway takes no completion.
    spinUntil([&] { return !did.record().entries.empty() && did.record().entries.back().kind == ZelkorDid::Kind::pausedLocked; });
    auto paused = read();
    EXPECT_EQ(paused.state, "paused");
    ASSERT_FALSE(paused.pauses.empty());
    EXPECT_EQ(paused.pauses.back().reason, "locked");

    // Back, then 13 minutes without input: paused "idle".
    std::optional<bool> resumed;
    // Resumes through the controller directly, passing the paused state just read.
    controller->author(SessionControl::resume, sessionId, paused.state, [&](bool ok) { resumed = ok; });
    spinUntil([&] { return resumed.has_value(); });
    ASSERT_TRUE(resumed.value_or(false));
    read();
    // The away clock runs 14 minutes ahead and the last input was 13 minutes ago, as if the user
    // left right after resuming.
    later.shift = minutes(14);
    idle = Seconds(13 * 60);
    away->checkAwayIdle();
    // back() is safe to call here because earlier steps have already put entries in the did log.
    spinUntil([&] { return did.record().entries.back().kind == ZelkorDid::Kind::pausedIdle; });
    paused = read();
    EXPECT_EQ(paused.state, "paused");
    EXPECT_EQ(paused.pauses.back().reason, "idle");

    // Finish "completed".
    std::optional<bool> ended;
    controller->complete(sessionId, "completed", [&](bool ok) { ended = ok; });
    spinUntil([&] { return ended.has_value(); });
    EXPECT_TRUE(ended.value_or(false));
    // The completed outcome is stored with state completed, unlike stopped, which is stored as
    // progressed.
    const json row = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state,outcome:data->>outcome&id=eq." + sessionId));
    EXPECT_EQ(row, json::parse(R"([{"state":"completed","outcome":"completed"}])"));
    // gtest builds the streamed message only on failure, so front() is read only when errors has
    // entries.
    EXPECT_TRUE(errors.empty()) << errors.front();
}
