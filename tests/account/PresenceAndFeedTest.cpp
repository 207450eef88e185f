/*
 * Covers presence and the realtime day feed. The ActiveCase table checks when presenceActiveAt
 * offers a time: only for a finite, non-negative idle time under 120 s, with the pickup switch not
 * turned off, and with no server refusal of active_at in the last hour. PresenceBeatTest checks
 * that a beat goes out at sign-in and every 30 s after it, and which hooks each beat calls. It
 * also checks that a server answer, and not a network failure, withholds active_at. DayFeedTest
 * records every feed hook into one list and joins the channel by answering its join frame. It then
 * checks debounced day rereads, teardown on sign-out, and commands sent from the phone.
 */
#include "AccountFixture.h"
#include "platform/ISO.h"

#include <limits>

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

struct ActiveCase {
    const char* name;
    // The value the input hook returns. Infinity and negative values both count as no reading.
    double idleSeconds;
    std::optional<bool> pickupAsks;     // the feature switch, when set
    std::optional<Seconds> refusedAgo;  // when the server last refused active_at
    // The expected result: true means presenceActiveAt should return the time it was given.
    bool active;
};
// Lets gtest print the case name in test output.
void PrintTo(const ActiveCase& c, std::ostream* out) { *out << c.name; }

class PresenceActiveTest : public AccountFixture, public ::testing::WithParamInterface<ActiveCase> {};

TEST_P(PresenceActiveTest, OffersTheBeatsTimeOnlyAfterRecentInput)
{
    const ActiveCase& c = GetParam();
    // The default is written only when the case sets it. Unset cases therefore test the default,
    // which behaves like the switch being on.
    if (c.pickupAsks) defaults.set("ZelkorPickupAsks", *c.pickupAsks);
    presence->hooks.secondsSinceAnyInput = [&] { return c.idleSeconds; };
    if (c.refusedAgo) {
        // A refusal: active_at answered 400, the same row without it taken.
        signInAs("u1");
        route("POST", "/rest/v1/device_presence", 400, R"({"code":"PGRST204"})");
        // Replaces the fixture's routing for presence writes. The first write is refused with 400
        // and later writes are accepted with 201; every other path goes to the previous responder.
        // The lambda is mutable because the refused flag changes.
        http.responder = [this, fallback = http.responder, refused = false](const HttpRequest& request) mutable -> std::optional<HttpResult> {
            if (pathOf(request) == "/rest/v1/device_presence" && !refused) {
                refused = true;
                return FakeHttpTransport::response(400, "{}");
            }
            if (pathOf(request) == "/rest/v1/device_presence") return FakeHttpTransport::response(201, "");
            return fallback(request);
        };
        // Input one second ago makes the beat's first write carry active_at, so that is the write
        // that gets refused.
        presence->hooks.secondsSinceAnyInput = [] { return 1.0; };
        presence->beatPresence();
        queue.runUntilIdle();
        ASSERT_TRUE(presence->presenceActiveRefusedAt());
        // Restores the case's idle reading once the refusal has been recorded.
        presence->hooks.secondsSinceAnyInput = [&] { return c.idleSeconds; };
    }
    // The refusal is stamped at the queue's current time, so evaluating at that time plus
    // refusedAgo makes the refusal exactly that many seconds old.
    const WallTime now = queue.now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(c.refusedAgo.value_or(Seconds(0)));
    EXPECT_EQ(presence->presenceActiveAt(now), c.active ? std::optional<WallTime>(now) : std::nullopt);
}

// An infinite idle time is how an unknown last input time is expressed.
constexpr double kUnknown = std::numeric_limits<double>::infinity();
// The boundaries sit on both sides: 119 s is active and 120 s is not; a refusal 3599 s old still
// withholds, and one 3600 s old no longer does.
INSTANTIATE_TEST_SUITE_P(Table, PresenceActiveTest,
    ::testing::Values(ActiveCase{"InputJustNow", 0, std::nullopt, std::nullopt, true},
        ActiveCase{"Input119SecondsAgo", 119, std::nullopt, std::nullopt, true},
        ActiveCase{"Input120SecondsAgo", 120, std::nullopt, std::nullopt, false},
        ActiveCase{"InputUnknown", kUnknown, std::nullopt, std::nullopt, false},
        ActiveCase{"NegativeIdleIsNoReading", -1, std::nullopt, std::nullopt, false},
        ActiveCase{"PickupAsksSwitchedOff", 5, false, std::nullopt, false},
        ActiveCase{"PickupAsksSwitchedOn", 5, true, std::nullopt, true},
        ActiveCase{"Refused3599SecondsAgo", 5, std::nullopt, Seconds(3599), false},
        ActiveCase{"Refused3600SecondsAgo", 5, std::nullopt, Seconds(3600), true}));

class PresenceBeatTest : public AccountFixture {
protected:
    // Each presence write body is an array of rows, and each beat's row is the first element.
    std::vector<json> beats() const
    {
        std::vector<json> out;
        for (const auto& request : sentTo("/rest/v1/device_presence")) out.push_back(bodyOf(request)[0]);
        return out;
    }
};

TEST_F(PresenceBeatTest, BeatsAtOnceThenEveryThirtySecondsWhileSignedIn)
{
    int presenceLoads = 0, axChecks = 0;
    bool phoneSeen = false;
    // Counters show which hooks each beat calls.
    presence->hooks.reloadPresence = [&] { ++presenceLoads; };
    presence->hooks.phoneEverSeen = [&] { return phoneSeen; };
    presence->hooks.checkAXHealth = [&] { ++axChecks; };
    presence->hooks.activeBlockLabel = [] { return std::optional<std::string>("Essay"); };
    presence->hooks.secondsSinceAnyInput = [] { return 3.0; };
    signInAs("u1");
    // Sign-in sends the first beat right away, without waiting for a tick.
    ASSERT_EQ(beats().size(), 1u);
    EXPECT_EQ(beats()[0]["device"], "mac");
    EXPECT_EQ(beats()[0]["live_block"], "Essay");
    // Input was three seconds ago, so active_at is the current time.
    EXPECT_EQ(beats()[0]["active_at"], ISO::fmt(queue.now()));

    queue.advanceBy(29s);
    EXPECT_EQ(beats().size(), 1u);
    queue.advanceBy(1s);
    EXPECT_EQ(beats().size(), 2u);
    // The reload ran at both beats while no phone had been seen, but the AX check ran only on the
    // timed tick, not on the sign-in beat.
    EXPECT_EQ(presenceLoads, 2);
    EXPECT_EQ(axChecks, 1);

    phoneSeen = true;
    queue.advanceBy(30s);
    EXPECT_EQ(presenceLoads, 2) << "a phone seen once is not looked for again";

    // After sign-out, neither a direct beatPresence call nor five minutes of ticks sends a write.
    account->signOutInner();
    const auto count = beats().size();
    presence->beatPresence();
    queue.advanceBy(5min);
    EXPECT_EQ(beats().size(), count) << "signed out: no beat, no tick";
}

TEST_F(PresenceBeatTest, OnlyAServerRefusalWithholdsTheActivityTime)
{
    presence->hooks.secondsSinceAnyInput = [] { return 3.0; };
    // The first write of each beat fails (a network failure here), the
    // retry without active_at goes through.
    bool failNext = true;
    // The answer for the first write of each beat. It starts as a network error and is later
    // switched to a server refusal. It is captured by reference so that the switch affects later
    // beats.
    std::optional<HttpResult> firstAnswer = FakeHttpTransport::networkError();
    http.responder = [this, fallback = http.responder, &failNext, &firstAnswer](const HttpRequest& request) -> std::optional<HttpResult> {
        if (pathOf(request) == "/rest/v1/device_presence") {
            const bool fail = failNext;
            // Toggling makes writes alternate: each beat's first write fails and its retry
            // succeeds.
            failNext = !failNext;
            return fail ? *firstAnswer : FakeHttpTransport::response(201, "");
        }
        return fallback(request);
    };
    signInAs("u1");
    // The sign-in beat made two writes, first with active_at and then without it.
    ASSERT_EQ(beats().size(), 2u);
    EXPECT_TRUE(beats()[0].contains("active_at"));
    EXPECT_FALSE(beats()[1].contains("active_at"));
    EXPECT_FALSE(presence->presenceActiveRefusedAt()) << "no answer is not a refusal";

    firstAnswer = FakeHttpTransport::response(400, R"({"code":"PGRST204"})");
    queue.advanceBy(30s);
    // The refusal is stamped when the beat's 400 answer arrives.
    EXPECT_EQ(presence->presenceActiveRefusedAt(), queue.now());
    queue.advanceBy(30s);
    // Within the hour after a refusal, the beat's final write leaves active_at out.
    EXPECT_FALSE(beats().back().contains("active_at")) << "withheld for an hour";
}

class DayFeedTest : public AccountFixture {
protected:
    // Labels of the hook calls, in the order they happened.
    std::vector<std::string> calls;

    void SetUp() override
    {
        AccountFixture::SetUp();
        auto& h = feed->hooks;
        // Each hook only appends its label, so a test can compare the whole sequence of calls.
        h.refreshDriftSession = [this] { calls.push_back("drift"); };
        h.refreshSessionReader = [this] { calls.push_back("reader"); };
        h.reloadDayData = [this] { calls.push_back("day"); };
        h.refreshPickups = [this] { calls.push_back("pickups"); };
        h.showMainWindow = [this] { calls.push_back("window"); };
        h.authorControlStuck = [this] { calls.push_back("stuck"); };
        h.startSessionFromMac = [this](const std::string& id) { calls.push_back("start " + id); };
    }

    // Signs in and lets the channel open and join.
    std::shared_ptr<FakeWebSocketTransport::Socket> joinedAs(const std::string& userId)
    {
        // Sign-in creates the socket. Opening it lets the client send its join frame, which is the
        // last frame sent.
        signInAs(userId);
        auto socket = sockets.last();
        sockets.open(socket);
        queue.runUntilIdle();
        const auto join = json::parse(socket->sent.back());
        // Answers the join with an ok phx_reply that carries the join's own ref, which marks the
        // channel as joined.
        sockets.receive(socket, json{{"topic", "phoenix"}, {"event", "phx_reply"}, {"ref", join["ref"]}, {"payload", {{"status", "ok"}, {"response", json::object()}}}}.dump());
        queue.runUntilIdle();
        return socket;
    }

    // Builds an unconsumed remote_actions row with id ra-1 for commitment c-9, created age before
    // the current time.
    json remoteRow(const char* kind, Seconds age) const
    {
        return {{"id", "ra-1"}, {"source", "phone"}, {"kind", kind}, {"commitment_id", "c-9"}, {"consumed_at", nullptr},
            {"created_at", ISO::fmt(queue.now() - std::chrono::duration_cast<std::chrono::system_clock::duration>(age))}};
    }
};

TEST_F(DayFeedTest, TheFirstJoinRereadsAndABurstOfChangesReadsTheDayOnce)
{
    auto socket = joinedAs("u1");
    EXPECT_NE(socket->url.find("/realtime/v1/websocket"), std::string::npos);
    // The first join calls drift and pickups at once, and the day reread is deferred.
    EXPECT_EQ(calls, (std::vector<std::string>{"drift", "pickups"}));
    queue.advanceBy(350ms);
    EXPECT_EQ(calls.back(), "day");

    calls.clear();
    // The second change arrives 200 ms after the first and restarts the 350 ms wait. Nothing runs
    // at 549 ms, and a single day reread runs at 550 ms.
    feed->handleRecord("commitments", {{"id", "c1"}});
    queue.advanceBy(200ms);
    feed->handleRecord("day_dumps", {{"id", "d1"}});
    queue.advanceBy(349ms);
    EXPECT_TRUE(calls.empty());
    queue.advanceBy(1ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"day"}));

    calls.clear();
    // A sessions change calls the drift and reader hooks and does not reread the day.
    feed->handleRecord("sessions", {{"id", "s1"}});
    queue.advanceBy(1s);
    EXPECT_EQ(calls, (std::vector<std::string>{"drift", "reader"}));
}

TEST_F(DayFeedTest, SignOutStopsTheChannelAndDropsAPendingReread)
{
    auto socket = joinedAs("u1");
    calls.clear();
    feed->handleRecord("commitments", {{"id", "c1"}});
    // Sign-out happens while a day reread is still pending, and that reread never runs.
    account->signOutInner();
    queue.advanceBy(1s);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(socket->closedByClient || socket->destroyed);
}

TEST_F(DayFeedTest, APhoneCommandOpensItsFlowAndIsMarkedOpened)
{
    joinedAs("u1");
    calls.clear();
    // An open_stuck command shows the window and then runs the stuck flow. It is also marked
    // opened with a write addressed to its id.
    feed->handleRecord("remote_actions", remoteRow("open_stuck", 5s));
    EXPECT_TRUE(calls.empty()) << "carried out on a later turn";
    queue.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"window", "stuck"}));
    const auto consumed = sentTo("/rest/v1/remote_actions");
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_EQ(pathOf(consumed[0]), "/rest/v1/remote_actions?id=eq.ra-1");
    EXPECT_EQ(bodyOf(consumed[0])["result"], "opened");

    calls.clear();
    feed->handleRecord("remote_actions", remoteRow("open_prepare", 5s));
    // A row 121 s old and a row whose id is a number are ignored. Only the fresh row opens the
    // window, starts a session for c-9, and adds one more consumed write, two in total.
    feed->handleRecord("remote_actions", remoteRow("open_prepare", 121s));
    auto noId = remoteRow("open_prepare", 5s);
    noId["id"] = 7;
    feed->handleRecord("remote_actions", noId);
    queue.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"window", "start c-9"})) << "a stale row and a row without a text id are left alone";
    EXPECT_EQ(sentTo("/rest/v1/remote_actions").size(), 2u);
}

} // namespace
