/*
 * Tests how the drift monitor takes in its live session and that session's context lists from
 * DriftRig's fake backend, and how the stuck flow handles coach replies and panel actions. The
 * fixture holds one rig on its own virtual main queue. Table-style tests and second scenarios
 * build fresh rigs, so server state and monitor memory never carry over between cases. Session
 * reads are driven with refreshSession followed by runUntilIdle. Held requests let a test complete
 * replies by hand and out of order, while the stuck tests replace PanelActions' closures with
 * recorders that keep each completion for the test to call.
 */
#include "DriftRig.h"
#include "drift/StuckFlow.h"
#include "panel/PanelActions.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class DriftSessionContext : public ::testing::Test {
protected:
    // Returns the ids of all requests added to the fake notification center, in the order the
    // center stores them.
    std::vector<std::string> notified() const
    {
        std::vector<std::string> ids;
        for (const auto& request : rig.center.added) ids.push_back(request.id);
        return ids;
    }

    // Counts requests whose URL or body contains `part`; a request matching in both counts once,
    // because the `||` yields a single bool.
    int requestsTo(std::string_view part) const
    {
        int count = 0;
        for (const auto& request : rig.http.requests()) count += request.url.find(part) != std::string::npos || request.body.find(part) != std::string::npos;
        return count;
    }

    // Asks for a fresh session read, then drains the virtual queue so the fake server's replies
    // and the monitor's follow-up work land before the test asserts.
    void refresh()
    {
        monitor.refreshSession();
        queue.runUntilIdle();
    }

    // Members are built in declaration order: the queue exists before the rig takes a reference to
    // it, and `monitor` aliases the monitor the rig's constructor has already made.
    TestMainQueue queue;
    DriftRig rig{queue};
    DriftMonitor& monitor = *rig.monitor;
};

// One case of the context table. `row` is what the session_context read returns; `live` says
// whether the sessions read returns the session. `applied` and `refreshes` are the expected
// outcomes: the row's lists are used, or a refresh_context call is sent to the brain.
struct ContextRow {
    const char* name;
    nlohmann::json row; // null: no row
    bool live;
    bool applied;
    bool refreshes;
};

TEST_F(DriftSessionContext, TheContextRowIsUsedOnlyForItsSession)
{
    const nlohmann::json bare = {{"allow_list", {"row.example"}}};
    const nlohmann::json same = {{"session_id", "s1"}, {"allow_list", {"row.example"}}};
    const nlohmann::json other = {{"session_id", "s0"}, {"allow_list", {"row.example"}}};
    // Read across the table: a row applies when its session_id names the live session, or when it
    // names none and no session is live. When a session is live but the row is missing or names
    // another session, the monitor asks for a refresh. Otherwise it keeps the profile's older
    // lists.
    const ContextRow rows[] = {
        {"no row, no session", nullptr, false, false, false},
        {"no row, a session", nullptr, true, false, true},
        {"a row for no session, no session", bare, false, true, false},
        {"a row for no session, a session", bare, true, false, true},
        {"a row for a session, none live", same, false, false, false},
        {"a row for the live session", same, true, true, false},
        {"a row for another session", other, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh queue and rig for each case, so one row's requests and monitor state cannot leak
        // into the next.
        TestMainQueue q;
        DriftRig r{q};
        r.live = row.live;
        // The first start runs with no context row and placeholder profile lists; only the restart
        // below is under test.
        r.context = nullptr;
        r.profile = {{"allow", {"before.example"}}};
        r.begin();
        // A restart of the monitor with the session as it is loads the context again.
        const auto before = r.http.requests().size();
        // Server state changes between the starts: the row under test, different profile lists,
        // and a brain reply for refresh_context that names s1.
        r.context = row.row;
        r.profile = {{"allow", {"legacy.example"}}, {"copy", "Old copy"}};
        r.brain["refresh_context"] = {{"sessionId", "s1"}, {"allow", {"fresh.example"}}, {"topicSites", {"docs.example"}}};
        r.monitor->start();
        q.runUntilIdle();
        int asked = 0, legacy = 0;
        // Only requests sent after `before` are counted. A refresh is spotted by its action word
        // in the JSON body, an older read by the profiles URL.
        for (std::size_t i = before; i < r.http.requests().size(); ++i) {
            const auto& request = r.http.requests()[i];
            asked += request.body.find("refresh_context") != std::string::npos;
            legacy += request.url.find("/rest/v1/profiles") != std::string::npos;
        }
        EXPECT_EQ(asked > 0, row.refreshes);
        // The profiles read happens whenever the row is not applied, even when a refresh follows;
        // the fresh lists then replace the profile's.
        EXPECT_EQ(legacy > 0, !row.applied);
        if (row.applied) {
            EXPECT_EQ(r.monitor->sessionAllow(), std::vector<std::string>{"row.example"});
        } else if (row.refreshes) {
            EXPECT_EQ(r.monitor->sessionAllow(), std::vector<std::string>{"fresh.example"}) << "the fresh reply wins over the older lists";
        } else {
            EXPECT_EQ(r.monitor->sessionAllow(), std::vector<std::string>{"legacy.example"});
            EXPECT_EQ(r.monitor->sessionBlockCopy(), "Old copy");
        }
    }
}

TEST_F(DriftSessionContext, AFailedOlderReadKeepsWhatTheMonitorHas)
{
    rig.context = nullptr;
    rig.live = false;
    rig.profile = {{"allow", {"legacy.example"}}, {"copy", "Old copy"}};
    rig.begin();
    ASSERT_EQ(monitor.sessionAllow(), std::vector<std::string>{"legacy.example"});
    // From the restart on, the profiles read fails with a 500. The lists and block copy from the
    // first start must survive rather than be cleared.
    rig.intercept = [](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.url.find("/rest/v1/profiles") != std::string::npos) return FakeHttpTransport::response(500, "{}");
        return std::nullopt;
    };
    monitor.start();
    queue.runUntilIdle();
    EXPECT_EQ(monitor.sessionAllow(), std::vector<std::string>{"legacy.example"});
    EXPECT_EQ(monitor.sessionBlockCopy(), "Old copy");
}

TEST_F(DriftSessionContext, ThisMacsPauseEventOutrunsTheRow)
{
    // The newest event comes from the "mac" device and is a pause, so the monitor reports paused
    // even though the session row says active. The same event from "phone" leaves the row's state
    // in force.
    rig.latestEvent = {{"device", "mac"}, {"type", "pause"}, {"at", 1000}};
    rig.begin();
    EXPECT_EQ(monitor.liveSession()->state, "paused");
    rig.latestEvent["device"] = "phone";
    refresh();
    EXPECT_EQ(monitor.liveSession()->state, "active");
}

TEST_F(DriftSessionContext, TheSameSessionReadTwiceResetsNothing)
{
    rig.begin();
    // 4.5 seconds on Spotify and then back to Notes make exactly one episode, which gives the
    // reread below counters to keep.
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(4.5s);
    rig.show(DriftRig::kNotes);
    queue.advanceBy(1s);
    ASSERT_EQ(monitor.episodesThisSession(), 1);
    const int floor = monitor.rungFloor();
    // Only planned_end changes and the id stays s1. The monitor takes up the new end, but
    // episodes, rung floor and notifications must stay as they were.
    rig.session["planned_end"] = ISO::fmt(queue.clock().now() + 3600s);
    refresh();
    EXPECT_EQ(monitor.episodesThisSession(), 1);
    EXPECT_EQ(monitor.rungFloor(), floor);
    EXPECT_EQ(monitor.sessionLabel(), "Ship the draft");
    EXPECT_TRUE(monitor.sessionEndsAt()) << "the end follows the row";
    EXPECT_TRUE(notified().empty());
}

TEST_F(DriftSessionContext, APlannedEndParsesWithOrWithoutAFraction)
{
    // The monitor must read both the plain and the fractional-seconds timestamp forms as an end
    // time.
    rig.session["planned_end"] = "2030-01-01T10:00:00Z";
    rig.begin();
    EXPECT_TRUE(monitor.sessionEndsAt());
    rig.session["planned_end"] = "2030-01-01T10:00:00.250Z";
    refresh();
    EXPECT_TRUE(monitor.sessionEndsAt());
}

TEST_F(DriftSessionContext, AnEndedSessionSaysHowItWentUnlessItsCloseOutShows)
{
    rig.begin();
    rig.live = false;
    // The session disappears from the server. The monitor posts block-done saying "No slips.",
    // clears the three delivered session notifications, and closes the judged timeline.
    refresh();
    EXPECT_EQ(notified(), std::vector<std::string>{"block-done"});
    EXPECT_EQ(rig.center.added.back().body, "No slips.");
    EXPECT_EQ(rig.center.removedDelivered.back(), (std::vector<std::string>{"block-started", "block-five-left", "overtime-s1"}));
    EXPECT_TRUE(monitor.judgedTimeline().closedAt);

    // Second scenario: once the recap is marked shown for s1, the end neither posts block-done nor
    // removes delivered notifications.
    TestMainQueue q;
    DriftRig r{q};
    r.begin();
    r.monitor->setRecapShownFor("s1");
    r.live = false;
    r.monitor->refreshSession();
    q.runUntilIdle();
    EXPECT_TRUE(r.center.added.empty());
    EXPECT_TRUE(r.center.removedDelivered.empty());
}

TEST_F(DriftSessionContext, AReplacedSessionEndsTheOldAndStartsAfresh)
{
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(4.5s);
    // The id changes while the Spotify drift is open. The open drift is closed as block_ended and
    // the old session's recap counts 1 slip. Counters then restart for s2 and its timeline is
    // open.
    rig.session["id"] = "s2";
    refresh();
    ASSERT_FALSE(rig.closes.empty());
    EXPECT_EQ(rig.closes.back()["resolution"], "block_ended");
    EXPECT_EQ(notified(), std::vector<std::string>{"block-done"});
    EXPECT_EQ(rig.center.added.back().body, "Zelkor caught 1 slip.");
    EXPECT_EQ(rig.center.removedDelivered.back().back(), "overtime-s1");
    EXPECT_EQ(monitor.liveSessionId(), "s2");
    EXPECT_EQ(monitor.slipsThisSession(), 0);
    EXPECT_FALSE(monitor.judgedTimeline().closedAt);
}

TEST_F(DriftSessionContext, APhoneStartIsAnnouncedOnce)
{
    rig.session["owner_device"] = "phone";
    // A phone-owned session with 30 seconds left is announced as "1 min". begin with zero settling
    // checks the announcement before virtual time moves.
    rig.session["planned_end"] = ISO::fmt(queue.clock().now() + 30s);
    rig.begin(Seconds(0.0));
    ASSERT_EQ(notified(), std::vector<std::string>{"block-started"});
    EXPECT_EQ(rig.center.added[0].body, "On your iPhone. 1 min.");
    refresh();
    EXPECT_EQ(notified().size(), 1u) << "the same session again";

    // A restart during the session remembers it.
    TestMainQueue q;
    DriftRig r{q};
    // The stored last-narrated id matches s1, so a restarted monitor stays silent for a session it
    // has already announced.
    r.defaults.set("zelkor.lastNarratedSessionId", std::string("s1"));
    r.session = rig.session;
    r.begin(Seconds(0.0));
    EXPECT_TRUE(r.center.added.empty());
}

TEST_F(DriftSessionContext, AFailedReadMidSessionChangesNothing)
{
    rig.begin();
    rig.intercept = [](const HttpRequest& request) -> std::optional<HttpResult> {
        // A 503 on the sessions read must not be taken for an ended session. The id, the
        // notifications and the timeline stay unchanged.
        if (request.url.find("/rest/v1/sessions?") != std::string::npos) return FakeHttpTransport::response(503, "{}");
        return std::nullopt;
    };
    refresh();
    EXPECT_EQ(monitor.liveSessionId(), "s1");
    EXPECT_TRUE(notified().empty()) << "no false end";
    EXPECT_FALSE(monitor.judgedTimeline().closedAt);
}

TEST_F(DriftSessionContext, AnOlderReplyArrivingLateIsDropped)
{
    rig.begin();
    // Both refreshes are held. completeLast answers the second request with s2, and completeNext
    // then answers the first with s1. The older reply must not undo the newer one.
    rig.holdRequests = "/rest/v1/sessions?";
    monitor.refreshSession();
    monitor.refreshSession();
    queue.runUntilIdle();
    ASSERT_EQ(rig.http.waitingCount(), 2u);
    nlohmann::json s2 = rig.session;
    s2["id"] = "s2";
    rig.http.completeLast(200, "[" + s2.dump() + "]");
    queue.runUntilIdle();
    EXPECT_EQ(monitor.liveSessionId(), "s2");
    rig.http.completeNext(200, "[" + rig.session.dump() + "]");
    queue.runUntilIdle();
    EXPECT_EQ(monitor.liveSessionId(), "s2");
}

TEST_F(DriftSessionContext, AReplyForAnotherAccountIsDropped)
{
    rig.begin();
    rig.holdRequests = "/rest/v1/sessions?";
    monitor.refreshSession();
    queue.runUntilIdle();
    // The account changes while the read is in flight. The reply, though well formed, belongs to
    // user-1's request and must be ignored.
    monitor.userIdProvider = [] { return std::optional<std::string>("user-2"); };
    nlohmann::json s2 = rig.session;
    s2["id"] = "s2";
    rig.http.completeNext(200, "[" + s2.dump() + "]");
    queue.runUntilIdle();
    EXPECT_EQ(monitor.liveSessionId(), "s1");
}

TEST_F(DriftSessionContext, ContextRepliesAreReadOnlyForTheirSession)
{
    // The parser rejects a mismatched sessionId, a numeric sessionId even when it equals the
    // string, and a non-object body. A field of the wrong type comes back empty: allowTerms as a
    // string yields no terms, and a topicSites list with one number yields an empty list rather
    // than just "t".
    EXPECT_FALSE(DriftMonitor::contextReply(R"({"sessionId":"s2","allow":["a"]})", "s1"));
    EXPECT_FALSE(DriftMonitor::contextReply(R"({"sessionId":1})", "1"));
    EXPECT_FALSE(DriftMonitor::contextReply(R"(["s1"])", "s1"));
    const auto lists = DriftMonitor::contextReply(R"({"sessionId":"s1","allow":["a"],"allowTerms":"x","topicSites":["t",2]})", "s1");
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->allow, std::vector<std::string>{"a"});
    EXPECT_TRUE(lists->terms.empty());
    EXPECT_TRUE(lists->topicSites.empty());
}

// ---------------------------------------------------------------- Stuck reasons and the stuck flow

TEST(StuckReasonTest, RawValuesTitlesAndWireWords)
{
    // Raw values are snake_case only, so the camelCase spelling is rejected. The wire word can
    // differ from the raw value, as it does for interruption. Fallback proposals pause for exactly
    // depleted and interruption.
    EXPECT_EQ(StuckReasons::fromRaw("too_large"), StuckReason::tooLarge);
    EXPECT_EQ(StuckReasons::fromRaw("tooLarge"), std::nullopt);
    EXPECT_EQ(StuckReasons::rawValue(StuckReason::interruption), "interruption");
    EXPECT_EQ(StuckReasons::wireWord(StuckReason::interruption), "interrupted") << "the session event keeps its word";
    EXPECT_EQ(StuckReasons::title(StuckReason::cantDecide), "Can\u2019t decide");
    EXPECT_EQ(StuckReasons::allCases.size(), 8u);
    for (auto reason : StuckReasons::allCases) {
        const auto fallback = RecoveryProposal::fallback(reason);
        EXPECT_FALSE(fallback.fromCoach);
        EXPECT_FALSE(fallback.clarifyingQuestion);
        EXPECT_EQ(fallback.kind == RecoveryKind::pause, reason == StuckReason::depleted || reason == StuckReason::interruption);
    }
}

TEST(StuckReasonTest, TheCoachsReplyIsReadCarefully)
{
    const std::string longAction(250, 'a');
    const std::string longQuestion(170, 'q');
    // Rejected: a blank nextAction, a non-string nextAction, a non-object proposal and an array
    // root.
    EXPECT_FALSE(RecoveryProposal::parse(R"({"proposal":{"nextAction":"   ","kind":"move"}})", StuckReason::avoiding));
    EXPECT_FALSE(RecoveryProposal::parse(R"({"proposal":{"nextAction":3}})", StuckReason::avoiding));
    EXPECT_FALSE(RecoveryProposal::parse(R"({"proposal":"x"})", StuckReason::avoiding));
    EXPECT_FALSE(RecoveryProposal::parse(R"([1])", StuckReason::avoiding));
    // Without a kind, the reason picks the default: depleted pauses and avoiding moves. An
    // explicit "pause" overrides the default, while "Pause" is not recognised and falls back to
    // it.
    EXPECT_EQ(RecoveryProposal::parse(R"({"proposal":{"nextAction":"x"}})", StuckReason::depleted)->kind, RecoveryKind::pause);
    EXPECT_EQ(RecoveryProposal::parse(R"({"proposal":{"nextAction":"x"}})", StuckReason::avoiding)->kind, RecoveryKind::move);
    EXPECT_EQ(RecoveryProposal::parse(R"({"proposal":{"nextAction":"x","kind":"pause"}})", StuckReason::avoiding)->kind, RecoveryKind::pause);
    EXPECT_EQ(RecoveryProposal::parse(R"({"proposal":{"nextAction":"x","kind":"Pause"}})", StuckReason::avoiding)->kind, RecoveryKind::move);
    const auto cut = RecoveryProposal::parse(
        R"({"proposal":{"nextAction":")" + longAction + R"(","clarifyingQuestion":")" + longQuestion + R"("}})", StuckReason::other);
    ASSERT_TRUE(cut);
    // Over-long text is cut: a 250-character action to 200 and a 170-character question to 160. A
    // blank question becomes no question.
    EXPECT_EQ(cut->nextAction.size(), 200u);
    EXPECT_EQ(cut->clarifyingQuestion->size(), 160u);
    EXPECT_TRUE(cut->fromCoach);
    EXPECT_FALSE(RecoveryProposal::parse(R"({"proposal":{"nextAction":"x","clarifyingQuestion":"  "}})", StuckReason::other)->clarifyingQuestion);
}

class StuckFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorders keep each ask and take with its completion, so a test decides when and how
        // each one is answered.
        actions.stuckMove = [this](StuckReason reason, const std::optional<std::string>& note, std::optional<RecoveryStreamSink> sink,
                                std::function<void(RecoveryProposal)> completion) {
            asks.push_back({reason, note, std::move(sink), std::move(completion)});
        };
        actions.takeMove = [this](std::optional<StuckReason> reason, const std::optional<std::string>& suggestion, bool thenPause,
                               PanelActions::ErrorCompletion completion) {
            takes.push_back({reason, suggestion, thenPause, std::move(completion)});
        };
    }

    struct Ask {
        StuckReason reason;
        std::optional<std::string> note;
        std::optional<RecoveryStreamSink> sink;
        std::function<void(RecoveryProposal)> done;
    };
    struct Take {
        std::optional<StuckReason> reason;
        std::optional<std::string> suggestion;
        bool thenPause;
        PanelActions::ErrorCompletion done;
    };

    std::shared_ptr<StuckFlow> flow = std::make_shared<StuckFlow>();
    PanelActions actions;
    std::vector<Ask> asks;
    std::vector<Take> takes;
    SessionView::Active s1{.sessionId = "s1"};
    SessionView::Active s2{.sessionId = "s2"};
};

TEST_F(StuckFlowTest, ANoteAloneAsksAsOtherAndStreamsThenSettles)
{
    // A note with no picked reason asks as "other", with the note trimmed. While thinking and
    // streaming, a second ask is refused.
    flow->setNote("  the API docs are down ");
    EXPECT_TRUE(flow->hasSomethingToAsk(s1));
    EXPECT_EQ(flow->askTitle(), "Ask with this");
    flow->ask(std::nullopt, s1, actions);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].reason, StuckReason::other);
    EXPECT_EQ(asks[0].note, "the API docs are down");
    EXPECT_TRUE(flow->state().thinking && flow->state().streaming);
    EXPECT_FALSE(flow->canAsk());
    flow->ask(StuckReason::avoiding, s1, actions);
    EXPECT_EQ(asks.size(), 1u) << "one ask at a time";

    // A streamed move clears thinking but keeps streaming. The final proposal ends streaming, and
    // its pause kind turns the action title into "Pause the session" for the same session only.
    asks[0].sink->move("Read the cached copy");
    EXPECT_FALSE(flow->state().thinking);
    EXPECT_TRUE(flow->state().streaming);
    EXPECT_EQ(flow->state().move->nextAction, "Read the cached copy");
    asks[0].done(RecoveryProposal{"Read the cached copy, then write one test", std::nullopt, RecoveryKind::pause, true});
    EXPECT_FALSE(flow->state().streaming);
    EXPECT_EQ(flow->actionTitle(s1), "Pause the session");
    EXPECT_EQ(flow->actionTitle(s2), "I\u2019ve got it, resume");

    flow->take(s1, actions);
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].suggestion, "Read the cached copy, then write one test");
    EXPECT_TRUE(takes[0].thenPause);
    // A pick during a take is ignored. A failed take sets the error but keeps the move for another
    // try, and a successful take resets the flow to its empty state.
    flow->pick(StuckReason::tooLarge, s1);
    EXPECT_EQ(flow->state().reason, StuckReason::other) << "ignored while taking";
    takes[0].done(std::string("Couldn\u2019t reach Zelkor. Check your connection and try again."));
    EXPECT_TRUE(flow->state().error);
    EXPECT_TRUE(flow->state().move) << "kept for another try";
    flow->take(s1, actions);
    takes[1].done(std::nullopt);
    EXPECT_EQ(flow->state(), StuckFlow::State{});
}

TEST_F(StuckFlowTest, AnswersAfterASessionChangeAreDropped)
{
    flow->pick(StuckReason::depleted, s1);
    flow->ask(std::nullopt, s1, actions);
    EXPECT_EQ(asks[0].reason, StuckReason::depleted);
    EXPECT_FALSE(asks[0].note);
    // After sessionChanged, the pending answer for s1 is dropped and the flow stays empty.
    flow->sessionChanged();
    asks[0].done(RecoveryProposal::fallback(StuckReason::depleted));
    EXPECT_EQ(flow->state(), StuckFlow::State{});

    // Picking the same reason keeps the proposal; another clears it.
    flow->ask(StuckReason::avoiding, s2, actions);
    asks[1].done(RecoveryProposal::fallback(StuckReason::avoiding));
    flow->pick(StuckReason::avoiding, s2);
    EXPECT_TRUE(flow->state().move);
    flow->pick(StuckReason::needInfo, s2);
    EXPECT_FALSE(flow->state().move);

    // The proposal belongs to s2, so taking it for s1 sends no reason, no suggestion and no pause.
    flow->take(s1, actions); // another session: no reason, no suggestion, no pause
    EXPECT_FALSE(takes[0].reason || takes[0].suggestion || takes[0].thenPause);
}

} // namespace
