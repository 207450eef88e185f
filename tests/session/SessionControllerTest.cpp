/*
 * Exercises SessionController against a fake backend as it authors controls, completes, recovers
 * and starts sessions. Each command reserves per-session sequence numbers, from a cached highest
 * value or a maxMacSeq read, and sends its rows in one apply_events call. When that call fails,
 * the controller falls back to inserting the rows one at a time. The fixture logs every hook and
 * completion into one vector, so a test checks the order of the will, authored or failed, error
 * and done lines. Requests wait until queue.runUntilIdle() or, when held, until
 * http.completeNext().
 */
#include "FakeSessionBackend.h"
#include "TestMainQueue.h"
#include "backend/SupabaseClient.h"
#include "platform/UnixTime.h"
#include "platform/Uuid.h"
#include "session/SessionController.h"
#include "session/StartRefusal.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Call = FakeSessionBackend::Call;

namespace {

// The onError message as the fixture logs it, error prefix included.
constexpr const char* kUnreachable = "error Couldn’t reach Zelkor. Check your connection and try again.";

// The UUID after an eight-letter prefix is in upper case.
bool isUpperCase(const std::string& id) { return id.find_first_of("abcdef", 8) == std::string::npos; }

// A maxMacSeq reply naming the highest number already used.
std::string seqReply(std::int64_t seq) { return json::array({{{"seq", seq}}}).dump(); }

class SessionControllerTest : public ::testing::Test {
protected:
    SessionControllerTest()
    {
        controller->tokenProvider = [this](auto answer) { answer(token); };
        controller->onWillAuthor = [this](const std::string& id, const std::string& state) { log.push_back("will " + id + " " + state); };
        controller->onAuthored = [this](const std::string& id, const std::string& state) { log.push_back("authored " + id + " " + state); };
        controller->onFailed = [this](const std::string& id) { log.push_back("failed " + id); };
        controller->onError = [this](const std::string& message) { log.push_back("error " + message); };
        // Keeps the offered retry and decline so that a test can invoke either one later.
        controller->onSessionAlreadyLive = [this](const std::string& id, std::function<void()> retry, std::function<void()> decline) {
            log.push_back("live " + id);
            this->retry = std::move(retry);
            this->decline = std::move(decline);
        };
        // By default everything succeeds and maxMacSeq finds no rows, so a session's numbering
        // starts from one unless a test says otherwise.
        backend.answer(Call::applyEvents, 200, "{}");
        backend.answer(Call::maxMacSeq, 200, "[]");
        backend.answer(Call::insertEvent, 201, "");
        backend.answer(Call::refreshContext, 200, "{}");
    }

    SessionController::Completion record()
    {
        return [this](bool recorded) { log.push_back(recorded ? "done true" : "done false"); };
    }
    SessionController::OnStarted recordStart()
    {
        return [this](std::optional<std::string> id) { log.push_back("started " + id.value_or("none")); };
    }

    // The rows of the n-th "apply_events" call.
    json appliedRows(std::size_t n = 0) const { return FakeSessionBackend::bodyOf(backend.requestsOf(Call::applyEvents).at(n))["events"]; }
    // Only the seq column, in the order sent.
    std::vector<std::int64_t> appliedSeqs(std::size_t n = 0) const
    {
        std::vector<std::int64_t> seqs;
        for (const auto& row : appliedRows(n)) seqs.push_back(row["seq"].get<std::int64_t>());
        return seqs;
    }

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeHttpTransport http{queue};
    FakeSessionBackend backend{http};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{"https://backend.test", "pk_test"}, http, queue, queue.clock());
    std::shared_ptr<SessionController> controller = std::make_shared<SessionController>(supa, queue, queue.clock());
    // The token the provider answers; reset() makes the controller act signed out.
    std::optional<std::string> token = "tok";
    std::vector<std::string> log;
    std::function<void()> retry;
    std::function<void()> decline;
};

} // namespace

TEST_F(SessionControllerTest, FirstEventsOfTheDeviceAreNumberedFromOne)
{
    // complete sends an end_session row and then a complete row, numbered 1 and 2 because the
    // empty maxMacSeq reply means none were used; the second row is stamped one ms later.
    controller->complete("s1", "completed", record());
    queue.runUntilIdle();

    EXPECT_EQ(appliedSeqs(), (std::vector<std::int64_t>{1, 2}));
    const json rows = appliedRows();
    const std::int64_t at = UnixTime::milliseconds(queue.now());
    EXPECT_EQ(rows[0]["event"], json({{"type", "end_session"}, {"at", at}}));
    EXPECT_EQ(rows[1]["event"], json({{"type", "complete"}, {"outcome", "completed"}, {"at", at + 1}}));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i]["at"], at + std::int64_t(i));
        EXPECT_EQ(rows[i]["device"], "mac");
        const std::string id = rows[i]["id"];
        // Ids are sev_mac_ followed by an upper-case UUID.
        EXPECT_TRUE(id.starts_with("sev_mac_") && Uuid::isValid(id.substr(8)) && isUpperCase(id)) << id;
    }
    EXPECT_EQ(FakeSessionBackend::bodyOf(backend.requestsOf(Call::applyEvents)[0])["sessionId"], "s1");
    // The announced state is completing, the one the end control implies, not the outcome.
    EXPECT_EQ(log, (std::vector<std::string>{"will s1 completing", "authored s1 completing", "done true"}));
    // The reservation now stands at the last number used.
    EXPECT_EQ(controller->reservedSeq("s1"), 2);
}

TEST_F(SessionControllerTest, AWarmedSessionContinuesAfterItsCachedNumberWithoutAnotherRead)
{
    backend.answer(Call::maxMacSeq, 200, seqReply(7));
    // warm reads and caches the highest number, so later commands skip the read.
    controller->warm("s1");
    queue.runUntilIdle();
    ASSERT_EQ(controller->reservedSeq("s1"), 7);

    controller->complete("s1", "stopped", record());
    queue.runUntilIdle();

    EXPECT_EQ(appliedSeqs(), (std::vector<std::int64_t>{8, 9}));
    EXPECT_EQ(controller->reservedSeq("s1"), 9);
    // Only warm's read reached the backend.
    EXPECT_EQ(backend.count(Call::maxMacSeq), 1u);
}

TEST_F(SessionControllerTest, TheStateShownAfterwardsIsTheServersWhenItNamesOne)
{
    struct Case {
        const char* name;
        const char* reply;
        const char* shown;
    };
    // A string state in the reply wins. A numeric state, a missing state or a non-JSON body all
    // fall back to the implied active.
    for (const Case& c : {Case{"server state", R"({"state":"paused"})", "paused"}, Case{"no state", R"({"ok":true})", "active"},
             Case{"state not text", R"({"state":3})", "active"}, Case{"not JSON", "ok", "active"}}) {
        log.clear();
        backend.answerOnce(Call::applyEvents, 200, c.reply);
        controller->author(SessionControl::resume, "s1", "paused", record());
        queue.runUntilIdle();
        EXPECT_EQ(log, (std::vector<std::string>{"will s1 active", std::string("authored s1 ") + c.shown, "done true"})) << c.name;
    }
}

TEST_F(SessionControllerTest, ControlsTheStateRefusesSendNothingAndCallNoHook)
{
    // end is refused from interrupted, and pause from Active, whose case differs from active. Both
    // complete with false before any hook or request.
    controller->author(SessionControl::end, "s1", "interrupted", record());
    controller->author(SessionControl::pause, "s1", "Active", record());
    queue.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"done false", "done false"}));
    EXPECT_TRUE(http.requests().empty());

    // A finish is not a control: it goes from any state.
    controller->complete("s1", "stopped", record());
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 1u);
}

TEST_F(SessionControllerTest, WithoutATokenNothingIsSentOrReserved)
{
    // Without a token the optimistic state is still announced, then taken back with failed.
    token.reset();
    controller->author(SessionControl::pause, "s1", "active", record());
    queue.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"will s1 paused", "failed s1", "error You’re signed out. Sign in to control the session.", "done false"}));
    EXPECT_TRUE(http.requests().empty());
    // No number was reserved, so none is used up.
    EXPECT_EQ(controller->reservedSeq("s1"), std::nullopt);
}

TEST_F(SessionControllerTest, AFailedCallFallsBackToRowsAndAFailedRowEndsTheCommand)
{
    // apply_events fails, the first row inserts, and the second fails twice. Each row gets one
    // retry, and then the command gives up.
    backend.answerOnce(Call::applyEvents, 500, "down");
    backend.answerOnce(Call::insertEvent, 201, "");
    backend.answerOnce(Call::insertEvent, 500, "no");
    backend.answerOnce(Call::insertEvent, 500, "no");
    controller->complete("s1", "completed", record());
    queue.runUntilIdle();

    const auto inserts = backend.requestsOf(Call::insertEvent);
    ASSERT_EQ(inserts.size(), 3u); // the first row, the second, the second once more
    const json first = FakeSessionBackend::bodyOf(inserts[0])[0];
    EXPECT_EQ(first["seq"], 1);
    EXPECT_EQ(first["session_id"], "s1");
    EXPECT_EQ(first["id"], appliedRows()[0]["id"]); // the same rows as the call
    EXPECT_EQ(first["event"], appliedRows()[0]["event"]);
    EXPECT_TRUE(first["at"].is_string()); // ISO text on this path
    EXPECT_EQ(inserts[0].header("Prefer"), "return=minimal");
    EXPECT_EQ(FakeSessionBackend::bodyOf(inserts[1])[0]["seq"], 2);
    // authored never comes: failed reverts the shown state, and the unreachable error precedes
    // done false.
    EXPECT_EQ(log, (std::vector<std::string>{"will s1 completing", "failed s1", kUnreachable, "done false"}));

    // Both reserved numbers stay used.
    controller->author(SessionControl::pause, "s1", "active");
    queue.runUntilIdle();
    // The next event is numbered 3 even though row 2 never landed.
    EXPECT_EQ(appliedSeqs(1), (std::vector<std::int64_t>{3}));
}

TEST_F(SessionControllerTest, ARowWhoseReplyWasLostIsSentAgainWithTheSameIdAndCounts)
{
    // Network errors lose the reply, so the controller cannot tell whether the row landed.
    backend.answerOnce(Call::applyEvents, FakeHttpTransport::networkError());
    backend.answerOnce(Call::insertEvent, FakeHttpTransport::networkError());
    controller->author(SessionControl::pause, "s1", "active", record());
    queue.runUntilIdle();

    const auto inserts = backend.requestsOf(Call::insertEvent);
    ASSERT_EQ(inserts.size(), 2u);
    // The resent row is identical, id included, and its success counts for the whole command.
    EXPECT_EQ(FakeSessionBackend::bodyOf(inserts[0]), FakeSessionBackend::bodyOf(inserts[1]));
    EXPECT_EQ(log, (std::vector<std::string>{"will s1 paused", "authored s1 paused", "done true"}));
}

TEST_F(SessionControllerTest, AFailedReadOfTheHighestNumberIsAskedAgainBeforeSending)
{
    // One failed read is retried; reading 4 means the event takes 5.
    backend.answerOnce(Call::maxMacSeq, FakeHttpTransport::networkError());
    backend.answerOnce(Call::maxMacSeq, 200, seqReply(4));
    controller->author(SessionControl::pause, "s1", "active", record());
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::maxMacSeq), 2u);
    EXPECT_EQ(appliedSeqs(), (std::vector<std::int64_t>{5}));
}

TEST_F(SessionControllerTest, WhenTheHighestNumberCannotBeReadNothingIsNumbered)
{
    // Every read fails here, so no reservation is made and nothing is sent.
    backend.answer(Call::maxMacSeq, 500, "down");
    controller->warm("s1");
    queue.runUntilIdle();
    EXPECT_EQ(controller->reservedSeq("s1"), std::nullopt); // a failed read is not a 0

    controller->author(SessionControl::pause, "s1", "active", record());
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"will s1 paused", "failed s1", kUnreachable, "done false"}));

    // Once reads succeed the next command numbers from the fresh 6, sending 7.
    backend.answer(Call::maxMacSeq, 200, seqReply(6));
    controller->author(SessionControl::pause, "s1", "active");
    queue.runUntilIdle();
    EXPECT_EQ(appliedSeqs(), (std::vector<std::int64_t>{7}));
}

TEST_F(SessionControllerTest, TwoReservationsThatBothReadBuildOnEachOther)
{
    // Holding the reads lets both commands start a reservation before either answer arrives.
    backend.hold(Call::maxMacSeq);
    controller->author(SessionControl::pause, "s1", "active");
    controller->author(SessionControl::stuck, "s1", "active");
    queue.runUntilIdle();
    ASSERT_EQ(http.waitingCount(), 2u);
    http.completeNext(200, seqReply(3));
    http.completeNext(200, seqReply(0)); // a stale answer never lowers the count
    queue.runUntilIdle();
    // The first answer reserves 4; the stale 0 for the second is ignored, and that command takes
    // 5, not 1.
    EXPECT_EQ(appliedSeqs(0), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(appliedSeqs(1), (std::vector<std::int64_t>{5}));
}

TEST_F(SessionControllerTest, RecoveryEventsCarryTheReasonAndATrimmedSuggestion)
{
    // The 250-character suggestion is capped at 200. With the flag true, the batch holds three
    // events ending in a pause, which matches the paused state announced.
    controller->recover("s1", StuckReason::interruption, std::string(250, 'a'), true, record());
    // A blank suggestion and no reason leave both fields out of the recovery.
    controller->recover("s1", std::nullopt, "  \n ", false, record());
    queue.runUntilIdle();

    const json first = appliedRows(0);
    ASSERT_EQ(first.size(), 3u);
    const json recovery = first[0]["event"]["recovery"];
    EXPECT_EQ(first[0]["event"]["type"], "clarify_action");
    EXPECT_EQ(first[1]["event"]["type"], "context_resumed");
    EXPECT_EQ(first[2]["event"]["type"], "pause");
    EXPECT_EQ(recovery["stuckCategory"], "interrupted");
    EXPECT_EQ(recovery["generatedSuggestion"], std::string(200, 'a'));
    EXPECT_EQ(recovery["action"], "clarify");
    EXPECT_EQ(recovery["outcome"], "resumed");
    EXPECT_EQ(recovery["at"], UnixTime::milliseconds(queue.now()));
    // The recovery carries its own id, rec_mac_ followed by an upper-case UUID.
    const std::string id = recovery["id"];
    EXPECT_TRUE(id.starts_with("rec_mac_") && Uuid::isValid(id.substr(8)) && isUpperCase(id)) << id;

    const json second = appliedRows(1)[0]["event"]["recovery"];
    EXPECT_FALSE(second.contains("generatedSuggestion"));
    EXPECT_FALSE(second.contains("stuckCategory"));
    // The first recovery announces paused and the second announces active.
    EXPECT_EQ(log[0], "will s1 paused");
    EXPECT_EQ(log[1], "will s1 active");
}

TEST_F(SessionControllerTest, AReplyAfterTheControllerIsGoneDoesNothing)
{
    backend.hold(Call::applyEvents);
    controller->author(SessionControl::pause, "s1", "active", record());
    queue.runUntilIdle();
    // The only owning pointer is dropped before the 500 arrives. The late reply then logs nothing
    // and starts no row fallback.
    controller.reset();
    http.completeNext(500, "down");
    queue.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"will s1 paused"}));
    EXPECT_EQ(backend.count(Call::insertEvent), 0u);
}

// ----- Starting -----

TEST_F(SessionControllerTest, AStartSendsTheCommitmentThenRefreshesTheContext)
{
    backend.answer(Call::startSession, 200, R"({"sessionId":"s7"})");
    // No draft means no preparation key. After a sessionId reply the context is refreshed once.
    controller->start("c1", std::nullopt, true, recordStart());
    queue.runUntilIdle();

    const json body = FakeSessionBackend::bodyOf(backend.requestsOf(Call::startSession).at(0));
    EXPECT_EQ(body["commitmentId"], "c1");
    EXPECT_EQ(body["device"], "mac");
    EXPECT_FALSE(body.contains("preparation"));
    EXPECT_EQ(backend.count(Call::refreshContext), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"started s7"}));
}

TEST_F(SessionControllerTest, APreparationTravelsWithTheStart)
{
    backend.answer(Call::startSession, 200, R"({"sessionId":"s7"})");
    SessionPreparationDraft draft;
    draft.definitionOfDone = "Draft sent";
    draft.apps = {"Editor"};
    draft.firstAction = "";
    draft.plannedMinutes = 0;
    // Each body reflects the draft as it stood at its call, so the edits below show up only in the
    // second start.
    controller->start("c1", draft, true, recordStart());
    draft.mode = WorkspaceMode::fresh;
    draft.firstAction = "Open it";
    draft.plannedMinutes = 25;
    draft.fingerprint = "fp";
    controller->start("c1", draft, true, recordStart());
    queue.runUntilIdle();

    const auto starts = backend.requestsOf(Call::startSession);
    // An empty first action and zero planned minutes are omitted, while minimumProgressAtStart
    // stays as an empty string; the unset mode is sent as as_is.
    const json bare = {{"version", 1}, {"definitionOfDoneAtStart", "Draft sent"}, {"minimumProgressAtStart", ""},
        {"semanticWorkspaceAtStart", {{"apps", {"Editor"}}, {"sites", json::array()}}}, {"preparedAt", UnixTime::milliseconds(queue.now())},
        {"preparedBy", "mac"}, {"source", "edited"}, {"workspaceMode", "as_is"}};
    EXPECT_EQ(FakeSessionBackend::bodyOf(starts.at(0))["preparation"], bare);
    json full = bare;
    full["workspaceMode"] = "fresh";
    full["firstActionAtStart"] = "Open it";
    full["plannedMinutes"] = 25;
    full["workspaceFingerprint"] = "fp";
    EXPECT_EQ(FakeSessionBackend::bodyOf(starts.at(1))["preparation"], full);
}

TEST_F(SessionControllerTest, AStartThatFailsOrNamesNoSessionStartsNothing)
{
    struct Case {
        const char* name;
        HttpResult reply;
        std::vector<std::string> log;
    };
    const std::string general = "error Couldn’t start the session. If one is already open, finish it first.";
    std::vector<Case> cases;
    // A 200 without sessionId starts nothing, yet it reports no error.
    cases.push_back({"no id", FakeHttpTransport::response(200, R"({"id":"s7"})"), {"started none"}});
    cases.push_back({"server error", FakeHttpTransport::response(500, "boom"), {general, "started none"}});
    // Only a 409 naming a live session is offered to the user; any other 409 gets the general
    // message.
    cases.push_back({"409 of another kind", FakeHttpTransport::response(409, R"({"error":"cap_reached"})"), {general, "started none"}});
    cases.push_back({"no answer", FakeHttpTransport::networkError(), {general, "started none"}});
    for (auto& c : cases) {
        log.clear();
        backend.answerOnce(Call::startSession, std::move(c.reply));
        controller->start("c1", std::nullopt, true, recordStart());
        queue.runUntilIdle();
        EXPECT_EQ(log, c.log) << c.name;
    }
    // No failed start refreshes the context.
    EXPECT_EQ(backend.count(Call::refreshContext), 0u);

    log.clear();
    token.reset();
    controller->start("c1", std::nullopt, true, recordStart());
    queue.runUntilIdle();
    // Being signed out gives its own message, and onStarted still runs with no id.
    EXPECT_EQ(log, (std::vector<std::string>{"error You’re signed out. Sign in to start a session.", "started none"}));
}

TEST_F(SessionControllerTest, ALiveSessionElsewhereIsOfferedOnceAndTheRetryMayNotOfferAgain)
{
    // The padded id is trimmed before it is offered.
    backend.answer(Call::startSession, 409, R"({"error":"session_live","sessionId":"  s9\n"})");
    controller->start("c1", std::nullopt, true, recordStart());
    queue.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"live s9"}));

    ASSERT_TRUE(retry);
    // The retry gets the same 409 but is not offered again; it ends with the general error and no
    // session.
    retry();
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::startSession), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"live s9", "error Couldn’t start the session. If one is already open, finish it first.", "started none"}));
}

TEST_F(SessionControllerTest, ADeclinedOfferEndsTheStartWithoutASessionAndWithoutAnError)
{
    backend.answer(Call::startSession, 409, R"({"error":"session_live","sessionId":"s9"})");
    controller->start("c1", std::nullopt, true, recordStart());
    queue.runUntilIdle();
    ASSERT_TRUE(decline);
    decline();
    queue.runUntilIdle();
    // Declining ends with no session, no error line and no second start.
    EXPECT_EQ(log, (std::vector<std::string>{"live s9", "started none"}));
    EXPECT_EQ(backend.count(Call::startSession), 1u);
}

TEST(StartRefusalTest, OnlyA409NamingTheLiveSessionIsARefusalToOffer)
{
    struct Case {
        int status;
        const char* body;
        std::optional<std::string> blocking;
    };
    // A refusal needs status 409, an error of exactly session_live, and a string sessionId that is
    // not blank after trimming; the trimmed id is the one offered.
    for (const Case& c : {
             Case{409, R"({"error":"session_live","sessionId":"s1"})", "s1"},
             Case{409, R"({"error":"session_live","sessionId":" \ts1\n"})", "s1"},
             Case{409, R"({"error":"session_live","sessionId":"  "})", std::nullopt},
             Case{409, R"({"error":"session_live","sessionId":""})", std::nullopt},
             Case{409, R"({"error":"session_live"})", std::nullopt},
             Case{409, R"({"error":"session_live","sessionId":5})", std::nullopt},
             Case{409, R"({"error":"Session_live","sessionId":"s1"})", std::nullopt},
             Case{409, "session_live", std::nullopt},
             Case{400, R"({"error":"session_live","sessionId":"s1"})", std::nullopt},
         }) {
        const auto refusal = StartRefusal::from(c.status, c.body);
        EXPECT_EQ(refusal ? std::optional(refusal->sessionId) : std::nullopt, c.blocking) << c.status << " " << c.body;
    }
}
