/*
 * Tests the realtime feed: one websocket per start, a join frame covering every table filtered on
 * the user's id, heartbeats every 25 s, replacement of a silent connection, and jittered
 * exponential back-off. The fake transport records sockets, sent frames and client closes, and
 * lets a test open a socket, feed it text or close it. The seeded generator makes the jitter
 * reproducible. Providers and callbacks are set in SetUp before start, and every open attempt
 * calls userIdProvider, which the fixture uses to timestamp attempts.
 */
#include "FakeWebSocketTransport.h"
#include "TestMainQueue.h"
#include "backend/RealtimeSocket.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// The channel topic joins these names with hyphens in this order, and the join's change list
// follows the same order.
const std::vector<std::string> kTables = {"commitments", "day_dumps", "remote_actions", "sessions"};

class RealtimeSocketTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeWebSocketTransport sockets{queue};
    // A fixed seed makes the back-off jitter drawn from this generator identical on every run.
    std::mt19937_64 seeded{20260101};
    std::shared_ptr<RealtimeSocket> feed =
        std::make_shared<RealtimeSocket>(BackendConfig{"https://backend.test", "pk"}, kTables, sockets, queue, [this] { return seeded(); });

    std::optional<std::string> user = "u1";
    int tokenAsks = 0;
    std::vector<double> opens; // uptime in seconds of every attempt to open
    std::vector<std::pair<std::string, json>> records;
    int rejoins = 0;

    void SetUp() override
    {
        feed->userIdProvider = [this] {
            opens.push_back(std::chrono::duration<double>(queue.uptime().time_since_epoch()).count());
            return user;
        };
        // Answers at once with a numbered token, so each join's access_token shows how many tokens
        // have been requested.
        feed->tokenProvider = [this](auto answer) { answer("token-" + std::to_string(++tokenAsks)); };
        feed->onRecord = [this](const std::string& table, const json& record) { records.emplace_back(table, record); };
        feed->onRejoin = [this] { ++rejoins; };
    }

    // Starts, opens the socket and answers its join.
    std::shared_ptr<FakeWebSocketTransport::Socket> joined(const char* status = "ok")
    {
        feed->start();
        queue.runUntilIdle();
        auto socket = sockets.last();
        sockets.open(socket);
        queue.runUntilIdle();
        reply(socket, lastFrame(socket)["ref"], status);
        queue.runUntilIdle();
        return socket;
    }

    static json lastFrame(const std::shared_ptr<FakeWebSocketTransport::Socket>& socket) { return json::parse(socket->sent.back()); }

    // Sends a phoenix reply with the given ref and status, as the server would in answer to a join
    // or heartbeat.
    void reply(const std::shared_ptr<FakeWebSocketTransport::Socket>& socket, const json& ref, const char* status = "ok")
    {
        sockets.receive(socket, json{{"topic", "phoenix"}, {"event", "phx_reply"}, {"ref", ref}, {"payload", {{"status", status}, {"response", json::object()}}}}.dump());
    }
};

} // namespace

// The first join uses ref and join_ref 1 with the first token. onRejoin fires once per
// acknowledged join, and a duplicate reply with the same ref does not fire it again.
TEST_F(RealtimeSocketTest, JoinsOneChannelForTheUsersRows)
{
    auto socket = joined();
    EXPECT_EQ(socket->url, "wss://backend.test/realtime/v1/websocket?apikey=pk&vsn=1.0.0");
    ASSERT_EQ(socket->sent.size(), 1u);
    json changes = json::array();
    for (const auto& table : kTables) changes.push_back({{"event", "*"}, {"schema", "public"}, {"table", table}, {"filter", "user_id=eq.u1"}});
    EXPECT_EQ(json::parse(socket->sent[0]), json({{"topic", "realtime:zelkor:u1:commitments-day_dumps-remote_actions-sessions"}, {"event", "phx_join"},
                                                  {"payload", {{"config", {{"postgres_changes", changes}}}, {"access_token", "token-1"}}}, {"ref", "1"},
                                                  {"join_ref", "1"}}));
    EXPECT_EQ(rejoins, 1);
    reply(socket, "1"); // the same reply again
    queue.runUntilIdle();
    EXPECT_EQ(rejoins, 1);

    // A restart replaces the connection; the counter keeps growing.
    feed->start();
    queue.runUntilIdle();
    EXPECT_TRUE(socket->closedByClient);
    sockets.open(sockets.last());
    queue.runUntilIdle();
    EXPECT_EQ(lastFrame(sockets.last())["join_ref"], "2");
}

// The first heartbeat comes exactly at 25 s with ref 2, after the join's 1. Once it is answered,
// the next one at 50 s takes ref 3 on the same socket.
TEST_F(RealtimeSocketTest, HeartbeatsEveryTwentyFiveSeconds)
{
    auto socket = joined();
    queue.advanceBy(24.9s);
    EXPECT_EQ(socket->sent.size(), 1u);
    queue.advanceBy(0.1s);
    ASSERT_EQ(socket->sent.size(), 2u);
    EXPECT_EQ(lastFrame(socket), json({{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", json::object()}, {"ref", "2"}}));
    reply(socket, "2");
    queue.advanceBy(25s);
    EXPECT_EQ(lastFrame(socket)["ref"], "3");
    EXPECT_EQ(sockets.sockets().size(), 1u);
}

// Heartbeats at 25 s and 50 s go unanswered, and at 75 s the client closes the socket. The
// reconnect within 1.5 s fits the first back-off step and asks for a second token. A socket that
// answers every heartbeat stays open through six more periods.
TEST_F(RealtimeSocketTest, AConnectionSilentForTwoPeriodsIsReplaced)
{
    auto socket = joined();
    queue.advanceBy(50s); // two heartbeats, no reply
    EXPECT_FALSE(socket->closedByClient);
    queue.advanceBy(25s);
    EXPECT_TRUE(socket->closedByClient);
    queue.advanceBy(1.5s);
    ASSERT_EQ(sockets.sockets().size(), 2u);
    EXPECT_EQ(tokenAsks, 2);

    // One that answers stays.
    auto fresh = sockets.last();
    sockets.open(fresh);
    queue.runUntilIdle();
    reply(fresh, lastFrame(fresh)["ref"]);
    for (int i = 0; i < 6; ++i) {
        queue.advanceBy(25s);
        reply(fresh, lastFrame(fresh)["ref"]);
    }
    queue.runUntilIdle();
    EXPECT_FALSE(fresh->closedByClient);
}

TEST_F(RealtimeSocketTest, ARefusedJoinReconnectsWithAFreshToken)
{
    auto socket = joined("error");
    EXPECT_EQ(rejoins, 0);
    EXPECT_TRUE(socket->closedByClient);
    queue.advanceBy(1.5s);
    ASSERT_EQ(sockets.sockets().size(), 2u);
    sockets.open(sockets.last());
    queue.runUntilIdle();
    EXPECT_EQ(lastFrame(sockets.last())["payload"]["access_token"], "token-2");
}

TEST_F(RealtimeSocketTest, BackOffDoublesWithinItsBoundsAndAReplyResetsIt)
{
    user.reset(); // nobody signed in: every attempt schedules the next
    feed->start();
    queue.advanceBy(10000s);
    // Each gap between attempts must lie between half and one and a half times the base. The base
    // is 2^(n-1) seconds capped at 30, and 300 from the twentieth retry. For example, n=3 has base
    // 4, so 2 to 6 s, while n=6 would be 32 but is capped at 30. With no user, no token is ever
    // requested.
    ASSERT_GE(opens.size(), 24u);
    for (size_t n = 1; n < 24; ++n) {
        const double delay = opens[n] - opens[n - 1];
        const double base = n >= 20 ? 300.0 : std::min(std::pow(2.0, double(n - 1)), 30.0);
        EXPECT_GE(delay, 0.5 * base) << "reconnect " << n;
        EXPECT_LE(delay, 1.5 * base) << "reconnect " << n;
    }
    EXPECT_EQ(tokenAsks, 0);

    // Signed in again: a reply brings the next wait back to the start.
    user = "u1";
    // Steps one second at a time until the pending attempt opens a socket; a wait can reach 1.5 ×
    // 300 s, hence 450 steps.
    for (int i = 0; i < 450 && sockets.sockets().empty(); ++i) queue.advanceBy(1s);
    auto socket = sockets.last();
    ASSERT_TRUE(socket);
    sockets.open(socket);
    queue.runUntilIdle();
    reply(socket, lastFrame(socket)["ref"]);
    // After an acknowledged join, a server close reconnects within 1.5 s, the first back-off step,
    // rather than the 300 s reached earlier.
    sockets.closeFromServer(socket, "network lost");
    queue.runUntilIdle();
    const size_t before = sockets.sockets().size();
    queue.advanceBy(1.5s);
    EXPECT_EQ(sockets.sockets().size(), before + 1);

    // After stop, no further socket is opened, however long the queue runs.
    feed->stop();
    queue.advanceBy(10000s);
    EXPECT_EQ(sockets.sockets().size(), before + 1);
}

// Only postgres_changes carrying a record are delivered. A DELETE with only old_record, other
// events and unparseable text are all dropped.
TEST_F(RealtimeSocketTest, DeliversChangedRowsOnTheMainQueue)
{
    auto socket = joined();
    sockets.receive(socket, R"({"event":"postgres_changes","payload":{"data":{"table":"sessions","type":"UPDATE","record":{"id":"s1","state":"paused"}}}})");
    sockets.receive(socket, R"({"event":"postgres_changes","payload":{"data":{"record":{"id":"c1"}}}})");
    sockets.receive(socket, R"({"event":"postgres_changes","payload":{"data":{"table":"sessions","type":"DELETE","old_record":{"id":"s1"}}}})");
    sockets.receive(socket, R"({"event":"presence_state","payload":{}})");
    sockets.receive(socket, "not json");
    queue.runUntilIdle();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (std::pair<std::string, json>{"sessions", {{"id", "s1"}, {"state", "paused"}}}));
    EXPECT_EQ(records[1].first, "commitments"); // no table: the first one
}

// Once start swaps in a new connection, callbacks from the old socket must not reconnect, deliver
// rows or send frames. rejoins ends at 2: the first join plus the second.
TEST_F(RealtimeSocketTest, AReplacedConnectionsLateReportsAreIgnored)
{
    auto first = joined();
    const size_t sent = first->sent.size();
    feed->start(); // replaces the connection
    // What the old connection reports now is stale.
    first->callbacks.onClosed("closed");
    first->callbacks.onText(R"({"event":"postgres_changes","payload":{"data":{"table":"sessions","record":{"id":"s1"}}}})");
    first->callbacks.onText(R"({"event":"phx_error"})");
    queue.runUntilIdle();
    auto second = sockets.last();
    sockets.open(second);
    queue.runUntilIdle();
    reply(second, lastFrame(second)["ref"]);
    queue.advanceBy(10s);

    EXPECT_EQ(sockets.sockets().size(), 2u); // no extra reconnect
    EXPECT_FALSE(second->closedByClient);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(first->sent.size(), sent);
    EXPECT_EQ(rejoins, 2);
}

// A phx_close for the channel closes the socket and schedules a reconnect, which stop cancels. A
// token delivered after a start followed by stop opens nothing.
TEST_F(RealtimeSocketTest, ServerErrorsAndClosesReconnectUntilStopped)
{
    auto socket = joined();
    sockets.receive(socket, R"({"event":"phx_close","topic":"realtime:zelkor:u1:commitments-day_dumps-remote_actions-sessions"})");
    queue.runUntilIdle();
    EXPECT_TRUE(socket->closedByClient);
    feed->stop(); // with the reconnect still pending
    queue.advanceBy(600s);
    EXPECT_EQ(sockets.sockets().size(), 1u);

    // A token that arrives after stop connects nothing.
    std::function<void(std::optional<std::string>)> late;
    feed->tokenProvider = [&](auto answer) { late = std::move(answer); };
    feed->start();
    feed->stop();
    late("token-late");
    queue.advanceBy(600s);
    EXPECT_EQ(sockets.sockets().size(), 1u);
}
