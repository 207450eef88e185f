/*
 * Sends malformed and hostile requests to every server surface and checks that each one is refused
 * with a 4xx, never a 5xx, and changes no stored rows. SetUp gives the user a commitment, a
 * started session and one event row. These provide real ids for paths and bodies, and data that a
 * mishandled request could alter. Each test snapshots `client.allRows(user)` before its requests
 * and compares it afterwards.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"

#include <gtest/gtest.h>

namespace {

class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        user = client.signIn("oa@example.com");
        // The seeded commitment's id is used in the PATCH paths, so those requests target a row
        // that exists.
        commitmentId = client.seedCommitment(user, Json::object())["id"];
        // A real session id lets the session-event and `apply_events` cases fail on the event's
        // shape rather than on an unknown session.
        sessionId = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}}))["sessionId"];
        // One existing event row, so any write that slips through to the events table shows up in
        // the snapshot.
        client.post(user, "/rest/v1/events", Json::array({Json{{"user_id", user.id}, {"name", "first_run"}}}));
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
    std::string commitmentId, sessionId;
};

} // namespace

TEST_F(BadInputTest, MalformedBodiesAndQueriesGet4xxAndChangeNothing)
{
    // 100,000 nested brackets, to check that deep nesting is refused with a 4xx rather than ending
    // in a server error.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Json tooMany = Json::array();
    // 501 rows make up the "too many rows" case.
    for (int i = 0; i < 501; ++i) tooMany.push_back(Json{{"user_id", user.id}, {"name", "x"}});
    struct Case {
        const char* name;
        const char* method;
        std::string path;
        std::string body;
    };
    std::vector<Case> cases = {
        {"not JSON", "POST", "/rest/v1/events", "{\"user_id\":"},
        {"a number for rows", "POST", "/rest/v1/events", "42"},
        {"rows that are not objects", "POST", "/rest/v1/events", "[1,2]"},
        {"an unknown column", "POST", "/rest/v1/events", "[{\"name\":\"x\",\"colour\":\"red\"}]"},
        {"a missing required column", "POST", "/rest/v1/events", "[{\"props\":{}}]"},
        {"a number for a timestamp", "POST", "/rest/v1/device_presence", "[{\"device\":\"mac\",\"online_at\":12}]"},
        {"a timestamp that is not one", "POST", "/rest/v1/drift_events", "[{\"started_at\":\"soon\"}]"},
        {"a fraction for an integer", "PATCH", "/rest/v1/drift_events?id=eq.x", "{\"duration_seconds\":1.5}"},
        {"too many rows", "POST", "/rest/v1/events", tooMany.dump()},
        {"nested past reason", "POST", "/rest/v1/events", deep},
        {"invalid UTF-8", "POST", "/rest/v1/events", "[{\"name\":\"\xff\xfe\"}]"},
        {"an array to PATCH", "PATCH", "/rest/v1/commitments?id=eq." + commitmentId, "[{\"status\":\"x\"}]"},
        {"a string for the document", "PATCH", "/rest/v1/commitments?id=eq." + commitmentId, "{\"data\":\"x\"}"},
        {"an object for the moves", "PATCH", "/rest/v1/commitments?id=eq." + commitmentId, "{\"moves\":{}}"},
        {"a move that is text", "PATCH", "/rest/v1/commitments?id=eq." + commitmentId, "{\"moves\":[\"Outline\"]}"},
        {"a move whose id is a number", "PATCH", "/rest/v1/commitments?id=eq." + commitmentId, "{\"moves\":[{\"id\":7,\"text\":\"Outline\"}]}"},
        {"a move whose text is a list", "PATCH", "/rest/v1/commitments?id=eq." + commitmentId, "{\"moves\":[{\"id\":\"m1\",\"text\":[\"Outline\"]}]}"},
        {"a move whose time is text", "PATCH", "/rest/v1/commitments?id=eq." + commitmentId, "{\"moves\":[{\"id\":\"m1\",\"at\":\"now\"}]}"},
        {"a session event without a type", "POST", "/rest/v1/session_events",
            "[{\"id\":\"sev_1\",\"session_id\":\"" + sessionId + "\",\"seq\":1,\"device\":\"mac\",\"event\":{},\"at\":1}]"},
        {"a session event at no time", "POST", "/rest/v1/session_events",
            "[{\"id\":\"sev_2\",\"session_id\":\"" + sessionId + "\",\"seq\":1,\"device\":\"mac\",\"event\":{\"type\":\"pause\"},\"at\":\"later\"}]"},
        {"a column name with SQL in it", "GET", "/rest/v1/commitments?select=id%3Bdrop%20table%20commitments", ""},
        {"a filter column with SQL in it", "GET", "/rest/v1/commitments?id%20or%201=eq.1", ""},
        {"an unknown operator", "GET", "/rest/v1/commitments?id=ilike.*", ""},
        {"a conflict target that is no key", "POST", "/rest/v1/events?on_conflict=name", "[{\"user_id\":\"" + user.id + "\",\"name\":\"x\"}]"},
        {"a brain body that is not JSON", "POST", "/functions/v1/brain", "action=start_session"},
        {"a brain action that is not text", "POST", "/functions/v1/brain", "{\"action\":7}"},
        {"events that are not a list", "POST", "/functions/v1/brain", "{\"action\":\"apply_events\",\"sessionId\":\"" + sessionId + "\",\"events\":{}}"},
        {"an event row without an id", "POST", "/functions/v1/brain",
            "{\"action\":\"apply_events\",\"sessionId\":\"" + sessionId + "\",\"events\":[{\"seq\":1,\"device\":\"mac\",\"at\":1,\"event\":{\"type\":\"pause\"}}]}"},
        {"a commitment id that is a number", "POST", "/functions/v1/brain", "{\"action\":\"start_session\",\"commitmentId\":5}"},
        {"a preparation that is a list", "POST", "/functions/v1/brain", "{\"action\":\"start_session\",\"commitmentId\":\"" + commitmentId + "\",\"preparation\":[]}"},
        {"a day offset out of range", "POST", "/functions/v1/brain", "{\"action\":\"refresh_context\",\"tzOffsetMinutes\":-721}"},
        {"a body over a megabyte", "POST", "/functions/v1/brain", "{\"action\":\"refresh_context\",\"pad\":\"" + std::string(1 << 20, 'x') + "\"}"},
        {"a qel-ai snapshot that is text", "POST", "/functions/v1/qel-ai", "{\"mode\":\"recovery\",\"snapshot\":\"stuck\"}"},
        {"a witness action that is unknown", "POST", "/functions/v1/witness", "{\"action\":\"publish\"}"},
        {"a signing body that is not JSON", "POST", "/storage/v1/object/sign/avatars/" + user.id + "/avatar.jpg", "nine hundred"},
        {"an e-mail code request without JSON", "POST", "/auth/v1/otp", "email=a@b.c"},
        {"a grant that does not exist", "POST", "/auth/v1/token?grant_type=password", "{}"},
        {"a method functions do not take", "GET", "/functions/v1/brain", ""},
    };
    // The query repeats a `status` filter 200 times. It is built in a loop and appended after the
    // list's initialiser.
    std::string manyFilters = "/rest/v1/commitments?select=id";
    for (int i = 0; i < 200; ++i) manyFilters += "&status=neq.s" + std::to_string(i);
    cases.push_back({"more filters than a query may hold", "GET", manyFilters, ""});
    // Snapshot of every row the user can see, compared once all cases have run.
    const Json before = client.allRows(user);
    for (const auto& c : cases) {
        // A `rfind` at position 0 is a prefix test. Auth endpoints get the publishable key and all
        // others the user's token, so each refusal comes from the input, not from missing
        // credentials.
        const bool auth = std::string(c.path).rfind("/auth/", 0) == 0;
        const auto response = client.send(c.method, c.path, c.body, auth ? server.publishableKey() : user.accessToken);
        // Together with the next check, this pins each status to the range [400, 500).
        EXPECT_GE(response.status, 400) << c.name << ": " << response.body;
        EXPECT_LT(response.status, 500) << c.name << ": " << response.body;
    }
    EXPECT_EQ(client.allRows(user), before);
}

TEST_F(BadInputTest, ValuesNeverChangeWhatAQueryDoes)
{
    const Json before = client.allRows(user);
    // Percent-encoded injection attempts used as filter values. For example, the first decodes to
    // 1' OR '1'='1. Each must be compared as a plain id, matching nothing and returning "[]".
    for (const std::string value : {"1'%20OR%20'1'%3D'1", "x%22)%20OR%201%3D1--", "%2A", "(a,b)"}) {
        const auto response = client.get(user, "/rest/v1/commitments?select=id&id=eq." + value);
        EXPECT_EQ(response.status, 200) << value;
        EXPECT_EQ(response.body, "[]") << value;
    }
    // A delete filtered by the same injection value succeeds with 204 but removes nothing, as the
    // final snapshot shows.
    EXPECT_EQ(client.remove(user, "/rest/v1/commitments?id=eq.1'%20OR%20'1'%3D'1").status, 204);
    EXPECT_EQ(client.allRows(user), before);
}
