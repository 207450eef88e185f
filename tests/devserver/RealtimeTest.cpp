/*
 * Exercises the realtime web-socket endpoint of the dev server. It covers joins with good and bad
 * credentials; delivery of row changes made over REST, by functions and by the admin endpoint;
 * closing on token expiry, revocation and silence; and the bounds on channels, unsent bytes and
 * message size. Most tests use RealtimeTestClient, while SilentSocket speaks the protocol by hand
 * so it can join and then stop reading. The server clock is moved with advanceClock, and
 * revokeSignIn ends a sign-in by replaying a rotated refresh token.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "RealtimeTestClient.h"
#include "WireTime.h"
#include "auth/TokenIssuer.h"

#include "realtime/RealtimeHub.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A web-socket client that joins and then never reads again: its receive
// window stays nearly shut, so what the server sends it piles up there.
class SilentSocket {
public:
    // Joins `topics`, each to the user's commitments.
    SilentSocket(const DevServerHarness& server, const std::vector<std::string>& topics, const std::string& accessToken)
    {
        // IPv4 TCP to loopback, with the HTTP upgrade and web-socket framing done by hand.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Set before connect so that the window advertised from the start stays small.
        int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // A 100 ms receive timeout turns a blocking recv into an EAGAIN return, so both read loops
        // get to check their deadlines.
        timeval wait{0, 100'000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port is the text after the last colon of the server URL.
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(server.url().substr(server.url().rfind(':') + 1))));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On failure joined_ stays false, which joined() reports.
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        // Sends a fixed Sec-WebSocket-Key. The accept value in the server's reply is not checked,
        // only that the headers end.
        write("GET /realtime/v1/websocket?apikey=" + server.publishableKey() + "&vsn=1.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        if (!readUntil("\r\n\r\n")) return;
        const Json changes = Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "commitments"}}});
        joined_ = true;
        // Joins one topic at a time and stops at the first one that gets no reply within
        // readUntil's five seconds.
        for (std::size_t i = 0; i < topics.size() && joined_; ++i) {
            // Refs j0, j1, ... tell the replies apart. The marker includes the closing quote, so
            // j1 does not match j10.
            const std::string ref = "j" + std::to_string(i);
            sendText(Json{{"topic", topics[i]}, {"event", "phx_join"},
                {"payload", {{"config", {{"postgres_changes", changes}}}, {"access_token", accessToken}}}, {"ref", ref}, {"join_ref", ref}}
                         .dump());
            joined_ = readUntil("\"ref\":\"" + ref + "\"");
        }
    }
    ~SilentSocket() { ::close(fd_); }

    bool joined() const { return joined_; }

    // Reads all that is left; true when the server ends the connection
    // within `limit`.
    bool closedWithin(std::chrono::milliseconds limit)
    {
        // Drains the socket until the peer closes or resets it: recv returning 0 is an orderly
        // close, and an error other than the timeout is a reset.
        const auto end = std::chrono::steady_clock::now() + limit;
        char buffer[1 << 16];
        while (std::chrono::steady_clock::now() < end) {
            const auto got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        }
        return false;
    }

private:
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE.
    // The (void)! cast discards the result without an unused-result warning.
    void write(const std::string& bytes) { (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // A masked text frame, as a client must send.
    void sendText(const std::string& text)
    {
        // 0x81 is a final frame with the text opcode.
        std::string frame{char(0x81)};
        if (text.size() < 126) {
            // Lengths below 126 go in the second byte, beside the mask bit.
            frame += char(0x80 | text.size());
        } else {
            // 126 in that byte means a two-byte big-endian length follows, so this form carries at
            // most 65535 bytes.
            frame += char(0x80 | 126);
            frame += char(text.size() >> 8);
            frame += char(text.size() & 0xFF);
        }
        frame += std::string(4, '\0'); // a mask of zeros leaves the text as it is
        write(frame + text);
    }

    bool readUntil(const std::string& marker)
    {
        // Gives up after five seconds or when the peer closes. Each recv waits at most the 100 ms
        // timeout before the deadline is checked again.
        const auto end = std::chrono::steady_clock::now() + 5s;
        std::string received;
        char buffer[4096];
        while (received.find(marker) == std::string::npos && std::chrono::steady_clock::now() < end) {
            const auto got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got > 0) received.append(buffer, std::size_t(got));
            if (got == 0) return false;
        }
        return received.find(marker) != std::string::npos;
    }

    int fd_ = -1;
    bool joined_ = false;
};

// The per-user topic the tests join; only the user id varies.
std::string topicOf(const std::string& userId) { return "realtime:zelkor:" + userId + ":commitments-day_dumps-remote_actions-sessions"; }

std::function<bool(const Json&)> change(const std::string& table, const std::string& type)
{
    // Matches postgres_changes frames for one table and change type. value() with a default keeps
    // frames that lack those keys from throwing.
    return [=](const Json& frame) {
        return frame.value("event", "") == "postgres_changes" && frame["payload"]["data"].value("table", "") == table
            && frame["payload"]["data"].value("type", "") == type;
    };
}

class RealtimeTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("ma@example.com"); }

    // Ends the sign-in: its refresh token replayed past the grace.
    void revokeSignIn(const DevServerClient::User& who)
    {
        auto refresh = [&] {
            return client.send("POST", "/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", who.refreshToken}}.dump(), server.publishableKey());
        };
        // The first refresh must succeed so that the token is rotated. Sending the same token
        // again after kRotationGrace is the replay.
        ASSERT_EQ(refresh().status, 200);
        server.advanceClock(TokenIssuer::kRotationGrace + 1s);
        ASSERT_EQ(refresh().status, 400) << "a replay past the grace ends the sign-in";
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

} // namespace

TEST_F(RealtimeTest, AJoinedUserReceivesEveryChangeOfTheirRows)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    const auto joined = socket.join(topicOf(user.id), user.accessToken, user.id);
    ASSERT_TRUE(joined);
    EXPECT_EQ((*joined)["payload"]["status"], "ok");
    EXPECT_EQ((*joined)["payload"]["response"]["postgres_changes"].size(), 4u);
    EXPECT_EQ((*joined)["topic"], topicOf(user.id));

    // A heartbeat on the phoenix topic is answered with the same ref, which is what the wait
    // matches.
    socket.send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "7"}});
    const auto beat = socket.waitFor([](const Json& f) { return f.value("ref", Json()) == "7"; });
    ASSERT_TRUE(beat);
    EXPECT_EQ((*beat)["payload"]["status"], "ok");

    // A row changed over REST.
    const std::string id = client.seedCommitment(user, Json::object())["id"];
    ASSERT_TRUE(socket.waitFor(change("commitments", "INSERT")));
    EXPECT_EQ(client.patch(user, "/rest/v1/commitments?id=eq." + id, Json{{"status", "ready"}}).status, 204);
    const auto updated = socket.waitFor(change("commitments", "UPDATE"));
    ASSERT_TRUE(updated);
    const Json record = (*updated)["payload"]["data"]["record"];
    EXPECT_EQ(record["id"], id);
    EXPECT_EQ(record["status"], "ready");
    EXPECT_TRUE(record["data"].is_object()) << "JSON columns as JSON";
    // 24 characters is the shape YYYY-MM-DDTHH:MM:SS.mmmZ: ten for the date, T, eight for the
    // time, four for .mmm, and Z.
    EXPECT_EQ(record["updated_at"].get<std::string>().size(), 24u) << "ISO with milliseconds";

    // Rows changed by a function.
    ASSERT_EQ(client.brain(user, "start_session", Json{{"commitmentId", id}, {"device", "mac"}}).status, 200);
    const auto session = socket.waitFor(change("sessions", "INSERT"));
    ASSERT_TRUE(session);
    EXPECT_EQ((*session)["payload"]["data"]["record"]["state"], "active");

    // A command from the phone carries what the program checks before acting.
    client.seed(user, "remote_actions",
        Json::array({Json{{"source", "phone"}, {"kind", "open_prepare"}, {"commitment_id", id}, {"created_at", "2026-03-03T10:00:00.000Z"}}}));
    const auto remote = socket.waitFor(change("remote_actions", "INSERT"));
    ASSERT_TRUE(remote);
    const Json command = (*remote)["payload"]["data"]["record"];
    for (const char* key : {"id", "source", "kind", "commitment_id", "created_at", "consumed_at"}) EXPECT_TRUE(command.contains(key)) << key;
    EXPECT_TRUE(command["consumed_at"].is_null());

    EXPECT_EQ(client.remove(user, "/rest/v1/commitments?id=eq." + id).status, 204);
    const auto removed = socket.waitFor(change("commitments", "DELETE"));
    ASSERT_TRUE(removed);
    EXPECT_FALSE((*removed)["payload"]["data"].contains("record")) << "a delete carries the old key only";
    EXPECT_EQ((*removed)["payload"]["data"]["old_record"]["id"], id);
    // Deleting the commitment also removed the session started on it, and that delete is broadcast
    // too.
    EXPECT_TRUE(socket.waitFor(change("sessions", "DELETE"))) << "its open session went with it";
}

TEST_F(RealtimeTest, BadJoinsAreRefusedAndTheSocketClosed)
{
    const auto other = client.signIn("mb@example.com");
    struct Case {
        const char* name;
        std::string topicUser;
        std::string token;
        std::string filterUser;
    };
    const std::vector<Case> cases = {
        {"a token that does not verify", user.id, "not-a-token", user.id},
        {"the publishable key as token", user.id, server.publishableKey(), user.id},
        {"a topic naming another user", other.id, user.accessToken, user.id},
        {"a filter naming another user", user.id, user.accessToken, other.id},
    };
    // Uses a fresh socket for each case, since a refused join closes its socket.
    for (const auto& c : cases) {
        RealtimeTestClient socket(server.realtimeUrl());
        ASSERT_TRUE(socket.waitOpen()) << c.name;
        const auto reply = socket.join(topicOf(c.topicUser), c.token, c.filterUser);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ((*reply)["payload"]["status"], "error") << c.name;
        EXPECT_TRUE(socket.waitClosed()) << c.name;
    }
    std::string wrongKey = server.realtimeUrl();
    // Swaps the publishable key inside the realtime URL for a wrong one, so the upgrade request
    // itself carries a bad key.
    wrongKey.replace(wrongKey.find(server.publishableKey()), server.publishableKey().size(), "wrong");
    RealtimeTestClient refused(wrongKey);
    EXPECT_FALSE(refused.waitOpen()) << "the upgrade itself is refused";
}

TEST_F(RealtimeTest, ClosesTheChannelWhenTheJoinTokenExpires)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    ASSERT_TRUE(socket.join(topicOf(user.id), user.accessToken, user.id));
    // Moving the clock 3601 s is enough for the join token to expire. The hub then sends phx_close
    // and closes the socket without any client traffic.
    server.advanceClock(3601s);
    EXPECT_TRUE(socket.waitFor([](const Json& f) { return f.value("event", "") == "phx_close"; }));
    EXPECT_TRUE(socket.waitClosed());
}

TEST_F(RealtimeTest, ClosesTheChannelWhenItsSignInIsRevoked)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    ASSERT_TRUE(socket.join(topicOf(user.id), user.accessToken, user.id));
    revokeSignIn(user);
    const auto closed = socket.waitFor([](const Json& f) { return f.value("event", "") == "phx_close"; });
    ASSERT_TRUE(closed) << "long before the token's expiry";
    EXPECT_EQ((*closed)["payload"]["reason"], "token revoked");
    EXPECT_TRUE(socket.waitClosed());
}

TEST_F(RealtimeTest, ARevokedSignInGetsNoChangeWrittenAfterTheRevocation)
{
    server.advanceClock(61s); // past the limit on codes to one address
    // A second sign-in for the same user stays valid, and it writes the change after the first
    // sign-in is revoked.
    const auto stillSignedIn = client.signIn(user.email);
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    ASSERT_TRUE(socket.join(topicOf(user.id), user.accessToken, user.id));
    revokeSignIn(user);

    // Written at once, before the next sweep: the change goes out through
    // a channel whose sign-in no longer stands, so it must not go at all.
    client.seedCommitment(stillSignedIn, Json::object());
    const auto closed = socket.waitFor([](const Json& f) { return f.value("event", "") == "phx_close"; });
    ASSERT_TRUE(closed);
    EXPECT_EQ((*closed)["payload"]["reason"], "token revoked");
    EXPECT_TRUE(socket.changes().empty());
}

TEST_F(RealtimeTest, ChannelsAreBoundedPerSocketAndPerUser)
{
    // Distinct topic names t0, t1, ...; the number in a topic is the running count of joins.
    const auto topic = [&](std::size_t i) { return "realtime:zelkor:" + user.id + ":t" + std::to_string(i); };
    std::vector<std::unique_ptr<RealtimeTestClient>> sockets;
    std::size_t joined = 0;
    const auto joinOn = [&](RealtimeTestClient& socket, std::size_t i) {
        const auto reply = socket.join(topic(i), user.accessToken, user.id);
        return reply ? (*reply)["payload"]["status"].get<std::string>() : std::string("none");
    };
    // Fills kMaxChannelsPerUser / kMaxChannelsPerSocket sockets with kMaxChannelsPerSocket
    // channels each. The extra socket below is refused only if this product reaches the per-user
    // bound, so the test needs the two bounds to divide evenly.
    for (std::size_t s = 0; s < RealtimeHub::kMaxChannelsPerUser / RealtimeHub::kMaxChannelsPerSocket; ++s) {
        sockets.push_back(std::make_unique<RealtimeTestClient>(server.realtimeUrl()));
        ASSERT_TRUE(sockets.back()->waitOpen());
        for (std::size_t c = 0; c < RealtimeHub::kMaxChannelsPerSocket; ++c) ASSERT_EQ(joinOn(*sockets.back(), joined++), "ok");
    }
    auto& first = *sockets.front();
    // Topics 999 and 1000 have not been joined, while topic 0 is already joined on the first
    // socket.
    EXPECT_EQ(joinOn(first, 999), "error") << "the socket is full";
    EXPECT_EQ(joinOn(first, 0), "ok") << "joining a joined topic again takes no more room";
    RealtimeTestClient extra(server.realtimeUrl());
    ASSERT_TRUE(extra.waitOpen());
    EXPECT_EQ(joinOn(extra, 1000), "error") << "the user is full on every socket";
    first.send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "beat"}});
    EXPECT_TRUE(first.waitFor([](const Json& f) { return f.value("ref", Json()) == "beat"; })) << "a refused join leaves the socket open";

    // One channel asking for the same table a thousand times holds one subscription.
    const auto another = client.signIn("mc@example.com");
    Json many = Json::array();
    for (int i = 0; i < 1000; ++i) many.push_back(Json{{"event", "*"}, {"schema", "public"}, {"table", "commitments"}});
    extra.send(Json{{"topic", topicOf(another.id)}, {"event", "phx_join"},
        {"payload", {{"config", {{"postgres_changes", many}}}, {"access_token", another.accessToken}}}, {"ref", "m"}, {"join_ref", "m"}});
    const auto reply = extra.waitFor([](const Json& f) { return f.value("ref", Json()) == "m"; });
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["payload"]["response"]["postgres_changes"].size(), 1u);
}

TEST_F(RealtimeTest, ASocketThatLeavesTooMuchUnreadIsDroppedAndOthersGoOn)
{
    const std::string id = client.seedCommitment(user, Json::object())["id"];
    RealtimeTestClient reader(server.realtimeUrl());
    ASSERT_TRUE(reader.waitOpen());
    ASSERT_TRUE(reader.join(topicOf(user.id), user.accessToken, user.id));
    std::vector<std::string> topics;
    // Suffixes make kMaxChannelsPerSocket distinct topics. The silent socket holds as many
    // channels as one socket may, and each change reaches it once per channel.
    for (std::size_t i = 0; i < RealtimeHub::kMaxChannelsPerSocket; ++i) topics.push_back(topicOf(user.id) + "-" + std::to_string(i));
    SilentSocket silent(server, topics, user.accessToken);
    ASSERT_TRUE(silent.joined());

    // Each write sends the reader one frame of half a megabyte and the silent
    // socket one per channel: in a few writes more than its window and the
    // system's buffers take, and the bound on what may wait besides.
    constexpr std::size_t kPad = 512 << 10;
    // Allowance for what the kernel buffers on both ends before the hub's own queue grows.
    constexpr std::size_t kSystemBuffers = 8 << 20;
    // Enough writes that the silent socket's share (writes × 512 KiB × topics) exceeds
    // kMaxUnsentBytes plus those buffers, with two writes to spare.
    const int writes = int((RealtimeHub::kMaxUnsentBytes + kSystemBuffers) / (kPad * topics.size())) + 2;
    for (int i = 0; i < writes; ++i) {
        // The pad letter and n change on each write, so every update differs and the reader can
        // tell them apart.
        const Json data{{"title", "Report"}, {"n", i}, {"pad", std::string(kPad, char('a' + i % 26))}};
        ASSERT_EQ(client.patch(user, "/rest/v1/commitments?id=eq." + id, Json{{"data", data}}).status, 204);
        // Waiting for write i at the reader paces the writes and shows the reader is still served
        // while the silent socket fills.
        ASSERT_TRUE(reader.waitFor([&](const Json& f) { return f.value(Json::json_pointer("/payload/data/record/data/n"), -1) == i; }))
            << "write " << i;
    }
    EXPECT_TRUE(silent.closedWithin(10s)) << "the silent socket was kept";
    EXPECT_FALSE(reader.isClosed());
    // Exactly writes changes: the reader lost none and got no others, since the first insert came
    // before it joined.
    EXPECT_EQ(reader.changes().size(), std::size_t(writes)) << "the reading socket got every change";
}

TEST_F(RealtimeTest, AnOversizedMessageClosesItsSocketAndTheServerKeepsAnswering)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    // A 4 MiB payload in one message, more than the server takes.
    socket.send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", {{"pad", std::string(4 << 20, 'x')}}}, {"ref", "1"}});
    EXPECT_TRUE(socket.waitClosed());
    EXPECT_FALSE(socket.waitFor([](const Json& f) { return f.value("ref", Json()) == "1"; }, 100ms)) << "never read as a frame";
    EXPECT_EQ(client.send("GET", "/health", "", "").status, 200);
}

TEST_F(RealtimeTest, ClosesASocketSilentForAMinute)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    ASSERT_TRUE(socket.join(topicOf(user.id), user.accessToken, user.id));
    // A heartbeat 30 s after the join resets the silence. 40 s later it is 70 s since the join but
    // only 40 s since the heartbeat, so the socket stays open. 25 s more makes 65 s since the
    // heartbeat, and it closes.
    server.advanceClock(30s);
    socket.send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "2"}});
    ASSERT_TRUE(socket.waitFor([](const Json& f) { return f.value("ref", Json()) == "2"; }));
    server.advanceClock(40s);
    // 1500 ms of real time lets the hub's sweep run before this is judged.
    EXPECT_FALSE(socket.waitClosed(1500ms)) << "a heartbeat 40 s ago keeps it open";
    server.advanceClock(25s);
    EXPECT_TRUE(socket.waitClosed());
}

TEST_F(RealtimeTest, TheAdminSessionControlSetsTheSessionInOneChangeAndOnlyTheNamedUsers)
{
    const auto other = client.signIn("mb@example.com");
    const std::string mineCommitment = client.seedCommitment(user, Json::object())["id"];
    const std::string theirCommitment = client.seedCommitment(other, Json::object())["id"];
    const std::string mine = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", mineCommitment}, {"device", "mac"}}))["sessionId"];
    const std::string theirs = DevServerClient::json(client.brain(other, "start_session", Json{{"commitmentId", theirCommitment}, {"device", "mac"}}))["sessionId"];
    // The admin endpoint takes the admin key in a header and no user token; the user is named in
    // the body.
    const auto admin = [&](Json body) { return client.send("POST", "/admin/v1/session_state", body.dump(), "", {{"x-admin-key", server.adminKey()}}); };

    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    ASSERT_TRUE(socket.join(topicOf(user.id), user.accessToken, user.id));
    const Json pauses = Json::array({Json{{"at", 1772614800000}, {"resumedAt", nullptr}, {"reason", "idle"}}});
    const Json recovery = Json::array({Json{{"at", 1772614700000}, {"suggestion", "Write one line"}}});
    // One request sets state, planned end, override, pauses and recovery actions together.
    const auto set = admin(Json{{"user_id", user.id}, {"session_id", mine}, {"state", "paused"}, {"planned_end", 1772614000000},
        {"emergency_override", true}, {"pauses", pauses}, {"recovery_actions", recovery}});
    ASSERT_EQ(set.status, 200) << set.body;

    const auto updated = socket.waitFor(change("sessions", "UPDATE"));
    ASSERT_TRUE(updated);
    const Json record = (*updated)["payload"]["data"]["record"];
    EXPECT_EQ(record["state"], "paused");
    // planned_end is sent in epoch milliseconds and read back as an ISO timestamp. The other three
    // land in the data JSON under camelCase keys.
    EXPECT_EQ(record["planned_end"], WireTime::iso(1772614000000));
    EXPECT_EQ(record["data"]["emergencyOverride"], true);
    EXPECT_EQ(record["data"]["pauses"], pauses);
    EXPECT_EQ(record["data"]["recoveryActions"], recovery);
    // Waits 300 ms with a predicate that never matches, only to let any further frames arrive
    // before they are counted.
    socket.waitFor([](const Json&) { return false; }, std::chrono::milliseconds(300));
    const auto changes = socket.changes();
    EXPECT_EQ(std::count_if(changes.begin(), changes.end(), change("sessions", "UPDATE")), 1) << "one write, one change";

    // The planned end alone, then cleared; the rest is kept.
    ASSERT_EQ(admin(Json{{"user_id", user.id}, {"session_id", mine}, {"planned_end", nullptr}}).status, 200);
    const Json row = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state,planned_end,data&id=eq." + mine))[0];
    EXPECT_TRUE(row["planned_end"].is_null());
    EXPECT_EQ(row["state"], "paused");
    EXPECT_EQ(row["data"]["pauses"], pauses);

    // Another user's session is not reached through this user's name.
    EXPECT_EQ(admin(Json{{"user_id", user.id}, {"session_id", theirs}, {"state", "paused"}}).status, 404);
    const Json theirRow = DevServerClient::json(client.get(other, "/rest/v1/sessions?select=state,data&id=eq." + theirs))[0];
    EXPECT_EQ(theirRow["state"], "active");
    EXPECT_NE(theirRow["data"].value("pauses", Json()), pauses);

    // Refused: a body with only the ids, planned_end as a string, pauses as a string, and
    // emergency_override as a number.
    for (const Json& bad : {Json{{"user_id", user.id}, {"session_id", mine}}, Json{{"user_id", user.id}, {"session_id", mine}, {"planned_end", "soon"}},
             Json{{"user_id", user.id}, {"session_id", mine}, {"pauses", "none"}}, Json{{"user_id", user.id}, {"session_id", mine}, {"emergency_override", 1}}})
        EXPECT_EQ(admin(bad).status, 400) << bad.dump();
}
