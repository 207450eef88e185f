/*
 * Checks that one user's rows stay out of another's reach across REST reads and writes, function
 * actions, the realtime channel and session event ids. The fixture signs in A and B and gives A
 * rows through REST, the brain function, device-link and direct seeding. Each test then acts as B,
 * and some compare A's rows from allRows before and after.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "RealtimeTestClient.h"
#include "rest/TableCatalog.h"

#include <gtest/gtest.h>

namespace {

// User A owns rows in every table; user B tries to reach them.
class OwnershipTest : public ::testing::Test {
protected:
    // Order matters: start_session and the remote action name the commitment, and the session
    // event needs the session. B reuses the event id sev_mac_a1 in the last test.
    void SetUp() override
    {
        a = client.signIn("na@example.com");
        b = client.signIn("nb@example.com");
        commitmentId = client.seedCommitment(a, Json::object())["id"];
        sessionId = DevServerClient::json(client.brain(a, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}}))["sessionId"];
        client.brain(a, "apply_events", Json{{"sessionId", sessionId}, {"events", Json::array({Json{{"id", "sev_mac_a1"}, {"seq", 1}, {"device", "mac"},
                                                                           {"at", 1000}, {"event", {{"type", "pause"}, {"at", 1000}}}}})}});
        client.brain(a, "refresh_context");
        // on_conflict with merge-duplicates makes this an upsert keyed on user_id and ext_id, the
        // same shape B later tries with A's id.
        client.post(a, "/rest/v1/activity_events?on_conflict=user_id,ext_id",
            Json::array({Json{{"ext_id", "a-1"}, {"device", "mac"}, {"started_at", "2026-03-03T10:00:00.000Z"}, {"ended_at", "2026-03-03T10:01:00.000Z"}}}),
            "return=minimal,resolution=merge-duplicates");
        // return=representation is asked for so that the reply holds the new row's id.
        driftId = DevServerClient::json(client.post(a, "/rest/v1/drift_events?select=id", Json::array({Json{{"detail", "x"}, {"started_at", "2026-03-03T10:00:00.000Z"}}}),
            "return=representation"))[0]["id"];
        client.post(a, "/rest/v1/events", Json::array({Json{{"user_id", a.id}, {"name", "first_run"}}}));
        client.post(a, "/rest/v1/profiles?on_conflict=id", Json::array({Json{{"id", a.id}, {"display_name", "A"}}}), "resolution=merge-duplicates,return=minimal");
        client.post(a, "/rest/v1/device_presence", Json::array({Json{{"user_id", a.id}, {"device", "mac"}, {"online_at", "2026-03-03T10:00:00.000Z"}}}),
            "resolution=merge-duplicates,return=minimal");
        // The link id is kept for a direct lookup by B at the end of the first test.
        linkId = DevServerClient::json(client.function(a, "device-link", Json{{"action", "create"}}))["id"];
        remoteId = client.seed(a, "remote_actions", Json::array({Json{{"source", "phone"}, {"kind", "open_stuck"}, {"commitment_id", commitmentId}}}))[0]["id"];
        client.seed(a, "memory", Json::array({Json{{"text", "A's note"}}}));
        client.seed(a, "messages", Json::array({Json{{"role", "user"}, {"text", "A's words"}}}));
        client.seed(a, "day_dumps", Json::array({Json{{"day_key", DevServerClient::today()}, {"record", {{"items", Json::array()}}}}}));
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User a, b;
    std::string commitmentId, sessionId, driftId, linkId, remoteId;
};

} // namespace

TEST_F(OwnershipTest, ASecondUserReadsNothingOfTheFirstInAnyTable)
{
    // Read as A, this shows that every catalogued table holds an A row. An empty answer to B below
    // therefore means refusal, not an empty table.
    const Json ofA = client.allRows(a);
    for (const auto& table : TableCatalog::all()) {
        EXPECT_FALSE(ofA[table.name].empty()) << table.name << ": the fixture owns a row here";
        const std::string owner = table.ownerColumn;
        // A filter on the owner column naming A still comes back empty, so a filter in the query
        // cannot widen what B sees.
        const Json named = DevServerClient::json(client.get(b, "/rest/v1/" + table.name + "?select=*&" + owner + "=eq." + a.id));
        EXPECT_EQ(named, Json::array()) << table.name << ": a filter naming A finds nothing";
        // Without a filter, every row B gets must carry B's id in the owner column.
        for (const auto& row : DevServerClient::json(client.get(b, "/rest/v1/" + table.name + "?select=*"))) EXPECT_EQ(row[owner], b.id) << table.name;
    }
    // Tables reached by id rather than owner column: a known link id and A's session id give B
    // nothing.
    EXPECT_EQ(DevServerClient::json(client.get(b, "/rest/v1/device_links?select=consumed_at&id=eq." + linkId + "&limit=1")), Json::array());
    EXPECT_EQ(DevServerClient::json(client.get(b, "/rest/v1/session_events?select=*&session_id=eq." + sessionId)), Json::array());
}

TEST_F(OwnershipTest, ASecondUserChangesNothingOfTheFirst)
{
    const Json before = client.allRows(a);
    const std::string minimal = "return=minimal";
    // Writes that match nothing of B's look like writes that matched nothing at all: an empty
    // representation, or 204 for the patches and deletes. The reply never tells B that A's rows
    // exist.
    EXPECT_EQ(client.patch(b, "/rest/v1/commitments?id=eq." + commitmentId, Json{{"status", "archived"}}, "return=representation").body, "[]");
    EXPECT_EQ(client.patch(b, "/rest/v1/drift_events?id=eq." + driftId, Json{{"resolution", "returned"}}).status, 204);
    EXPECT_EQ(client.patch(b, "/rest/v1/remote_actions?id=eq." + remoteId, Json{{"consumed_at", "2026-03-03T10:00:00.000Z"}, {"result", "opened"}}).status, 204);
    // The two paths without a filter would delete every row B may touch; they must still leave A's
    // rows alone, as the final comparison shows.
    for (const std::string& path : {"/rest/v1/commitments?id=eq." + commitmentId, "/rest/v1/sessions?id=eq." + sessionId, "/rest/v1/memory?user_id=eq." + a.id,
             "/rest/v1/messages?user_id=eq." + a.id, std::string("/rest/v1/commitments"), std::string("/rest/v1/memory")})
        EXPECT_EQ(client.remove(b, path, minimal).status, 204) << path;

    // Bodies that name A are refused, never answered 409 (which the program counts as success).
    const std::string merge = "resolution=merge-duplicates,return=minimal";
    struct Case {
        std::string path;
        Json row;
        std::string prefer;
    };
    const std::vector<Case> refused = {
        {"/rest/v1/events", {{"user_id", a.id}, {"name", "first_run"}}, minimal},
        {"/rest/v1/device_presence", {{"user_id", a.id}, {"device", "mac"}}, merge},
        {"/rest/v1/profiles?on_conflict=id", {{"id", a.id}, {"display_name", "Mallory"}}, merge},
        {"/rest/v1/activity_events?on_conflict=user_id,ext_id",
            {{"user_id", a.id}, {"ext_id", "a-1"}, {"device", "mac"}, {"started_at", "2026-03-03T10:00:00Z"}, {"ended_at", "2026-03-03T10:00:30Z"}}, merge},
        {"/rest/v1/drift_events", {{"user_id", a.id}, {"detail", "x"}}, minimal},
        {"/rest/v1/session_events", {{"id", "sev_mac_b1"}, {"session_id", sessionId}, {"seq", 9}, {"device", "mac"}, {"event", {{"type", "resume"}}}, {"at", 2000}}, minimal},
    };
    for (const auto& c : refused) {
        const auto response = client.post(b, c.path, Json::array({c.row}), c.prefer);
        EXPECT_EQ(response.status, 403) << c.path << ": " << response.body;
    }

    const std::vector<std::pair<std::string, Json>> actions = {
        {"start_session", {{"commitmentId", commitmentId}, {"device", "mac"}}},
        {"apply_events", {{"sessionId", sessionId}, {"events", Json::array()}}},
        {"extend_session", {{"sessionId", sessionId}, {"minutes", 10}}},
        {"session_read", {{"sessionId", sessionId}, {"momentumInput", Json::object()}}},
        {"repeat_commitment", {{"commitmentId", commitmentId}}},
        {"reorder_commitment", {{"commitmentId", commitmentId}}},
        {"reschedule_commitment", {{"commitmentId", commitmentId}, {"plannedAt", "09:00"}}},
        {"set_policy_enabled", {{"id", "drift-hour-9"}, {"enabled", false}}},
    };
    // Each action looks up the commitment, session or policy under B and answers 404, as it does
    // for an id that does not exist.
    for (const auto& [action, extra] : actions) EXPECT_EQ(client.brain(b, action, extra).status, 404) << action;

    // This is the one check that none of the calls above, whatever status they got, changed any of
    // A's rows.
    EXPECT_EQ(client.allRows(a), before);
}

TEST_F(OwnershipTest, TheChannelCarriesOnlyTheJoinedUsersRows)
{
    RealtimeTestClient socketA(server.realtimeUrl()), socketB(server.realtimeUrl());
    ASSERT_TRUE(socketA.waitOpen() && socketB.waitOpen());
    // Each socket joins only its own user's topic, with its own token.
    ASSERT_EQ((*socketA.join("realtime:zelkor:" + a.id + ":commitments-day_dumps-remote_actions-sessions", a.accessToken, a.id))["payload"]["status"], "ok");
    ASSERT_EQ((*socketB.join("realtime:zelkor:" + b.id + ":commitments-day_dumps-remote_actions-sessions", b.accessToken, b.id))["payload"]["status"], "ok");

    client.patch(a, "/rest/v1/commitments?id=eq." + commitmentId, Json{{"status", "ready"}});
    client.brain(a, "apply_events", Json{{"sessionId", sessionId}, {"events", Json::array({Json{{"id", "sev_mac_a2"}, {"seq", 2}, {"device", "mac"}, {"at", 2000},
                                                                       {"event", {{"type", "resume"}, {"at", 2000}}}}})}});
    // A's socket seeing the session change shows that both of A's writes have gone out before B
    // writes anything.
    ASSERT_TRUE(socketA.waitFor([](const Json& f) { return f.value("event", "") == "postgres_changes" && f["payload"]["data"]["table"] == "sessions"; }));
    // B's own change comes after A's; once it is in, A's would have been too.
    client.seedCommitment(b, Json::object());
    ASSERT_TRUE(socketB.waitFor([](const Json& f) { return f.value("event", "") == "postgres_changes"; }));
    // Every change frame B received carries B's user id, and there is exactly one: its own new
    // commitment.
    for (const auto& frame : socketB.changes()) EXPECT_EQ(frame["payload"]["data"]["record"]["user_id"], b.id);
    EXPECT_EQ(socketB.changes().size(), 1u);
}

TEST_F(OwnershipTest, SessionEventIdsBelongToTheirUser)
{
    const std::string commitmentB = client.seedCommitment(b, Json::object())["id"];
    const std::string sessionB = DevServerClient::json(client.brain(b, "start_session", Json{{"commitmentId", commitmentB}, {"device", "mac"}}))["sessionId"];
    // Posts into B's own session under the id that A's event already holds; only seq varies
    // between calls.
    auto post = [&](int seq) {
        return client.post(b, "/rest/v1/session_events",
            Json::array({Json{{"id", "sev_mac_a1"}, {"session_id", sessionB}, {"seq", seq}, {"device", "mac"}, {"event", {{"type", "pause"}}}, {"at", 5000}}}));
    };
    EXPECT_EQ(post(1).status, 201) << "A's id is free for B: it neither collides nor tells that A has it";
    EXPECT_EQ(post(1).status, 201) << "the same event again is the same event";
    EXPECT_EQ(post(2).status, 409) << "a different event under one of B's own ids";
    // A's event under that id still points at A's session with seq 1, so none of B's posts touched
    // it.
    const Json mine = DevServerClient::json(client.get(a, "/rest/v1/session_events?select=session_id,seq&id=eq.sev_mac_a1"));
    EXPECT_EQ(mine, Json::array({Json{{"session_id", sessionId}, {"seq", 1}}}));
}
