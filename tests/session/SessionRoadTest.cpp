/*
 * Drives the session reader and controller end to end against a local dev server, over real HTTP,
 * and reads every step back. SetUp signs in by asking for an emailed code and verifying it, then
 * wires the reader and controller to the user's access token; the wiring counts reader updates and
 * collects error messages. Each helper spins the live event loop until its callback fires. read()
 * waits for a fresh update that carries an active session, start() waits for an id or for an offer
 * to end a live session, and control() waits for a control to be recorded. All requests pass
 * through LosingTransport, so a test can drop one server reply after the server has acted.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "ReaderControllerWiring.h"
#include "SpinEventLoop.h"
#include "backend/SupabaseClient.h"
#include "platform/LiveClock.h"
#include "platform/LiveHttpTransport.h"
#include "platform/LiveMainQueue.h"
#include "session/SessionClock.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "session/SessionUI.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace std::chrono;

namespace {

// The program's transport, except that the server's answer to the first
// request `loseReplyOf` picks never arrives: a connection lost after the
// server acted.
class LosingTransport final : public HttpTransport {
public:
    explicit LosingTransport(HttpTransport& inner) : inner_(inner) {}

    // Picks the request whose reply is dropped. It is cleared at its first match, so each setting
    // loses exactly one reply.
    std::function<bool(const HttpRequest&)> loseReplyOf;

    void send(HttpRequest request, std::function<void(HttpResult)> completion) override
    {
        // Checked and cleared before sending, so a retry of the same request goes through
        // untouched.
        const bool lose = loseReplyOf && loseReplyOf(request);
        if (lose) loseReplyOf = nullptr;
        // The request still reaches the server. Only the completion is swapped for a network
        // error, so the server has acted while the caller sees a failure.
        inner_.send(std::move(request), [lose, completion = std::move(completion)](HttpResult result) {
            if (lose) return completion(fail(TransportError{TransportError::Kind::network, "The network connection was lost."}));
            completion(std::move(result));
        });
    }
    // Blocking sends skip the losing rule entirely.
    std::optional<HttpResult> sendAndWait(HttpRequest request, Seconds limit) override { return inner_.sendAndWait(std::move(request), limit); }

private:
    HttpTransport& inner_;
};

bool isApplyEvents(const HttpRequest& request)
{
    // Matches by substring on the URL and the body rather than by parsing the JSON: a call to the
    // brain function that names the apply_events action.
    return request.url.find("/functions/v1/brain") != std::string::npos && request.body.find("\"apply_events\"") != std::string::npos;
}

class SessionRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string email = "road@example.com";
        bool asked = false;
        // If the code request never succeeds, asked stays false and the assertion below stops
        // SetUp.
        supa->requestCode(email, [&](SupabaseClient::DoneResult result) { asked = result.ok(); });
        spinUntil([&] { return asked; });
        ASSERT_TRUE(asked);
        // The harness hands back the last code it issued for this address, so the test can verify
        // without a mailbox.
        const auto code = server.latestCode(email);
        ASSERT_TRUE(code);
        std::optional<AuthSession> signedIn;
        supa->verifyCode(email, *code, [&](SupabaseClient::SessionResult result) {
            if (result.ok()) signedIn = result.value();
        });
        spinUntil([&] { return signedIn.has_value(); });
        ASSERT_TRUE(signedIn);
        // The access token copied here is the one the reader and controller are wired with below.
        user = {signedIn->userId, signedIn->email, signedIn->accessToken, signedIn->refreshToken};

        wireReaderAndController(*reader, *controller, user.accessToken, updates, errors);
    }

    // One full read of the reader.
    const SessionView::Active& read()
    {
        // Counting updates before the refresh makes the wait end only on an update that follows
        // this refresh, not on an earlier one.
        const int before = updates;
        reader->refresh();
        spinUntil([&] { return updates > before && reader->view().active; });
        EXPECT_TRUE(reader->view().active);
        // Returns a reference into the reader's view; callers take a copy with auto.
        return *reader->view().active;
    }

    std::optional<std::string> start(const std::string& commitmentId)
    {
        // The outer optional marks that the callback ran; the inner one holds the id, and is empty
        // when the start failed.
        std::optional<std::optional<std::string>> started;
        controller->start(commitmentId, std::nullopt, true, [&](std::optional<std::string> id) { started = std::move(id); });
        // The wait also ends when offered is set, because a start blocked by a live session goes
        // to the onSessionAlreadyLive hook instead of finishing; start() then returns nullopt.
        spinUntil([&] { return started.has_value() || offered; });
        return started ? *started : std::nullopt;
    }

    bool control(SessionControl control)
    {
        std::optional<bool> recorded;
        // The view must hold an active session; its state is passed as the state the session is in
        // now, and sessionId must already have been set by the test.
        controller->author(control, sessionId, reader->view().active->state, [&](bool ok) { recorded = ok; });
        spinUntil([&] { return recorded.has_value(); });
        // A result that never arrived counts as a failure.
        return recorded.value_or(false);
    }

    DevServerHarness server;
    DevServerClient client{server};
    LiveMainQueue queue;
    LiveClock clock;
    LiveHttpTransport live;
    // Every request the Supabase client makes goes through the losing wrapper around the live
    // transport.
    LosingTransport http{live};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{server.url(), server.publishableKey()}, http, queue, clock);
    std::shared_ptr<SessionReader> reader = std::make_shared<SessionReader>(supa, queue, clock);
    std::shared_ptr<SessionController> controller = std::make_shared<SessionController>(supa, queue, clock);
    DevServerClient::User user;
    std::string sessionId;
    int updates = 0;
    std::vector<std::string> errors;
    // Set only by a test's onSessionAlreadyLive hook, and it lets start() stop waiting.
    bool offered = false;
};

} // namespace

TEST_F(SessionRoadTest, StartPauseAndResumeAreReadBackWithTheirPauseAndClock)
{
    // Seeds a 30-minute commitment on the server and takes its id from the returned row.
    const std::string commitmentId = client.seedCommitment(user, json{{"outcomeStatement", "Ship the draft"}, {"plannedMinutes", 30}})["id"];
    const auto started = start(commitmentId);
    ASSERT_TRUE(started) << (errors.empty() ? "" : errors.front());
    sessionId = *started;

    const auto active = read();
    EXPECT_EQ(active.sessionId, sessionId);
    EXPECT_EQ(active.commitmentId, commitmentId);
    EXPECT_EQ(active.outcome, "Ship the draft");
    EXPECT_EQ(active.state, "active");
    ASSERT_TRUE(active.actualStart);
    // 30 planned minutes give 30 × 60000 = 1,800,000 ms of committed length.
    EXPECT_EQ(SessionClock::committedLengthMs(active), 30 * 60000.0);

    // The pause is stored, but its reply is lost: the rows go again one by
    // one with the same ids, and the server takes them as the same event.
    http.loseReplyOf = isApplyEvents;
    ASSERT_TRUE(control(SessionControl::pause));
    EXPECT_FALSE(http.loseReplyOf); // the reply was lost
    // The lost reply is recovered without any error reaching the wiring.
    EXPECT_TRUE(errors.empty());

    const auto paused = read();
    EXPECT_EQ(paused.state, "paused");
    ASSERT_EQ(paused.pauses.size(), 1u);
    const auto& pause = paused.pauses[0];
    EXPECT_FALSE(pause.resumedAt);
    // While paused the clock stands still at what was worked before the pause.
    const WallTime now = clock.now();
    // worked runs from the actual start to the start of the pause. For example, a pause 2 s in
    // leaves 1,800,000 − 2,000 = 1,798,000 ms.
    const double worked = duration<double, std::milli>(pause.at - *paused.actualStart).count();
    EXPECT_NEAR(*SessionClock::remainingMs(paused, now), 30 * 60000.0 - worked, 1.0);
    // Comparing now with ten minutes later checks the freeze over a span longer than the test
    // itself runs.
    EXPECT_EQ(SessionClock::remainingMs(paused, now), SessionClock::remainingMs(paused, now + minutes{10}));

    ASSERT_TRUE(control(SessionControl::resume));
    const auto resumed = read();
    EXPECT_EQ(resumed.state, "active");
    ASSERT_EQ(resumed.pauses.size(), 1u);
    ASSERT_TRUE(resumed.pauses[0].resumedAt);
    // A point five minutes ahead checks the arithmetic without waiting: remaining time plus active
    // elapsed time equals the committed length.
    const WallTime later = clock.now() + minutes{5};
    EXPECT_NEAR(*SessionClock::remainingMs(resumed, later), 30 * 60000.0 - SessionUI::activeElapsedMs(resumed, later), 1e-6);
    const double wall = duration<double, std::milli>(later - *resumed.actualStart).count();
    EXPECT_LT(SessionUI::activeElapsedMs(resumed, later), wall); // the pause does not count

    // Two events, numbered 1 and 2 by this device, none stored twice.
    const json events = DevServerClient::json(client.get(user, "/rest/v1/session_events?select=seq,device,type:event->>type&session_id=eq." + sessionId + "&order=seq.asc"));
    EXPECT_EQ(events, json::parse(R"([{"seq":1,"device":"mac","type":"pause"},{"seq":2,"device":"mac","type":"resume"}])"));
}

TEST_F(SessionRoadTest, AStartBlockedByALiveSessionEndsItAndStartsOnTheRetry)
{
    const std::string first = client.seedCommitment(user, json{{"plannedMinutes", 25}})["id"];
    const std::string second = client.seedCommitment(user, json{{"plannedMinutes", 25}, {"title", "Second"}})["id"];
    // Starts the first session through start() while no live-session hook is set yet.
    const auto blocking = start(first);
    ASSERT_TRUE(blocking);

    // As the application answers the offer when the user accepts it: end the
    // blocking session as stopped, then retry.
    std::optional<std::string> offeredFor;
    // The third argument is the decline path; it goes unused here.
    controller->onSessionAlreadyLive = [&](const std::string& id, std::function<void()> retry, std::function<void()>) {
        offered = true;
        offeredFor = id;
        // retry runs only if ending the blocking session succeeded; otherwise started is never
        // set.
        controller->complete(id, "stopped", [retry](bool ended) {
            if (ended) retry();
        });
    };
    std::optional<std::optional<std::string>> started;
    // Called directly rather than through start(), because start() would stop waiting as soon as
    // offered is set.
    controller->start(second, std::nullopt, true, [&](std::optional<std::string> id) { started = std::move(id); });
    spinUntil([&] { return started.has_value(); });
    EXPECT_EQ(offeredFor, blocking);
    ASSERT_TRUE(started && *started);
    // The retried start yields a new session id.
    EXPECT_NE(**started, *blocking);
    EXPECT_TRUE(errors.empty());

    const json ended = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state,outcome:data->>outcome&id=eq." + *blocking));
    // A session ended with outcome stopped is stored with state progressed.
    EXPECT_EQ(ended, json::parse(R"([{"state":"progressed","outcome":"stopped"}])"));
}
