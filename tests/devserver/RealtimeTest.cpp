#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "RealtimeTestClient.h"
#include "auth/TokenIssuer.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::string topicOf(const std::string& userId) { return "realtime:zelkor:" + userId + ":commitments-day_dumps-remote_actions-sessions"; }

std::function<bool(const Json&)> change(const std::string& table, const std::string& type)
{
    return [=](const Json& frame) {
        return frame.value("event", "") == "postgres_changes" && frame["payload"]["data"].value("table", "") == table
            && frame["payload"]["data"].value("type", "") == type;
    };
}

class RealtimeTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("ma@example.com"); }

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
    for (const auto& c : cases) {
        RealtimeTestClient socket(server.realtimeUrl());
        ASSERT_TRUE(socket.waitOpen()) << c.name;
        const auto reply = socket.join(topicOf(c.topicUser), c.token, c.filterUser);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ((*reply)["payload"]["status"], "error") << c.name;
        EXPECT_TRUE(socket.waitClosed()) << c.name;
    }
    std::string wrongKey = server.realtimeUrl();
    wrongKey.replace(wrongKey.find(server.publishableKey()), server.publishableKey().size(), "wrong");
    RealtimeTestClient refused(wrongKey);
    EXPECT_FALSE(refused.waitOpen()) << "the upgrade itself is refused";
}

TEST_F(RealtimeTest, ClosesTheChannelWhenTheJoinTokenExpires)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    ASSERT_TRUE(socket.join(topicOf(user.id), user.accessToken, user.id));
    server.advanceClock(3601s);
    EXPECT_TRUE(socket.waitFor([](const Json& f) { return f.value("event", "") == "phx_close"; }));
    EXPECT_TRUE(socket.waitClosed());
}

TEST_F(RealtimeTest, ClosesTheChannelWhenItsSignInIsRevoked)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    ASSERT_TRUE(socket.join(topicOf(user.id), user.accessToken, user.id));
    auto refresh = [&](const std::string& token) {
        return client.send("POST", "/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", token}}.dump(), server.publishableKey());
    };
    ASSERT_EQ(refresh(user.refreshToken).status, 200);
    server.advanceClock(TokenIssuer::kRotationGrace + 1s);
    ASSERT_EQ(refresh(user.refreshToken).status, 400) << "a replay past the grace ends the sign-in";
    const auto closed = socket.waitFor([](const Json& f) { return f.value("event", "") == "phx_close"; });
    ASSERT_TRUE(closed) << "long before the token's expiry";
    EXPECT_EQ((*closed)["payload"]["reason"], "token revoked");
    EXPECT_TRUE(socket.waitClosed());
}

TEST_F(RealtimeTest, AnOversizedMessageClosesItsSocketAndTheServerKeepsAnswering)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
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
    server.advanceClock(30s);
    socket.send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "2"}});
    ASSERT_TRUE(socket.waitFor([](const Json& f) { return f.value("ref", Json()) == "2"; }));
    server.advanceClock(40s);
    EXPECT_FALSE(socket.waitClosed(1500ms)) << "a heartbeat 40 s ago keeps it open";
    server.advanceClock(25s);
    EXPECT_TRUE(socket.waitClosed());
}
