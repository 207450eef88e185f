/*
 * Exercises the dev server's session lifecycle through the `brain` calls (`start_session`,
 * `apply_events`, `extend_session`, `session_read`, `refresh_context`, `resolve_context`) and the
 * REST reads that follow them. The fixture's `event` builds numbered event rows with unique ids.
 * `apply` sends them as one batch, while `insertDirect` posts the same rows one at a time to
 * `session_events`, so tests can compare the two roads. `kCurrent` and `kLive` are the two reads
 * of an unfinished session. Per-user isolation, idempotent retries and range checks on event times
 * are checked alongside the state changes.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "WireTime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <limits>
#include <regex>

namespace {

// Newest session in any unfinished state, one row at most, with timing, pauses, recovery moves and
// stuck fields projected out of `data`.
const std::string kCurrent =
    "/rest/v1/sessions?select=id,commitment_id,state,mode,planned_end,planned_start,actual_start_ms:data->>actualStart,override:data->emergencyOverride,"
    "pauses:data->pauses,moves:data->recoveryActions,stuck_ms:data->>stuckMs,stuck_at:data->>stuckAt"
    "&state=in.(preparing,ready,starting,active,possible_drift,drift_confirmed,stuck,recovering,paused,interrupted)&order=updated_at.desc&limit=1";
// Narrower than `kCurrent`: it drops the preparing, ready and starting states and keeps only
// `guard` or `contract` mode, returning the owning device.
const std::string kLive = "/rest/v1/sessions?select=id,commitment_id,state,mode,planned_end,owner_device,override:data->emergencyOverride"
                          "&state=in.(active,possible_drift,drift_confirmed,stuck,recovering,paused,interrupted)&mode=in.(guard,contract)&order=updated_at.desc&limit=1";

// True only for a non-empty all-digit string, the form millisecond values take under `->>`; the
// regex is built anew on each call.
bool isDigits(const Json& value) { return value.is_string() && std::regex_match(value.get<std::string>(), std::regex("[0-9]+")); }

class SessionFlowTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("ia@example.com"); }

    // Like a plain GET, but reports a non-200 status and still returns the parsed body.
    Json rows(const DevServerClient::User& who, const std::string& path)
    {
        const auto response = client.get(who, path);
        EXPECT_EQ(response.status, 200) << path << ": " << response.body;
        return DevServerClient::json(response);
    }

    // Returns an empty string when the reply has no `sessionId`, which callers test with
    // `empty()`.
    std::string start(const DevServerClient::User& who, const std::string& commitmentId)
    {
        const auto response = client.brain(who, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}});
        EXPECT_EQ(response.status, 200) << response.body;
        return DevServerClient::json(response).value("sessionId", "");
    }

    // One numbered event row as the session controller sends it.
    Json event(const std::string& type, int seq, std::int64_t at, Json extra = Json::object())
    {
        // The payload gets the same `type` and `at` as the row unless a caller edits one
        // afterwards, as the range test does.
        extra["type"] = type;
        extra["at"] = at;
        // The counter makes every call's id distinct, even for repeated types. A copy of a
        // returned row is the only way to reuse an id.
        return Json{{"id", "sev_mac_" + std::to_string(++eventCounter) + "-" + type}, {"seq", seq}, {"device", "mac"}, {"at", at}, {"event", extra}};
    }

    // Returns the session state named in the reply, or an empty string if there is none.
    std::string apply(const DevServerClient::User& who, const std::string& sessionId, const Json& events)
    {
        const auto response = client.brain(who, "apply_events", Json{{"sessionId", sessionId}, {"events", events}});
        EXPECT_EQ(response.status, 200) << response.body;
        return DevServerClient::json(response).value("state", "");
    }

    // The same rows, one by one, the way the controller falls back.
    void insertDirect(const DevServerClient::User& who, const std::string& sessionId, const Json& events)
    {
        // The `-direct` suffix keeps these ids apart from the batch's. `at` becomes an ISO string
        // for the row while the payload keeps milliseconds.
        for (const auto& row : events) {
            const Json direct{{"id", row["id"].get<std::string>() + "-direct"}, {"session_id", sessionId}, {"seq", row["seq"]}, {"device", "mac"}, {"event", row["event"]},
                {"at", WireTime::iso(row["at"].get<std::int64_t>())}};
            const auto response = client.post(who, "/rest/v1/session_events", Json::array({direct}));
            EXPECT_EQ(response.status, 201) << response.body;
        }
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
    int eventCounter = 0;
};

} // namespace

TEST_F(SessionFlowTest, StartPauseResumeFinishAndTheReadsThatFollow)
{
    // Converts the seeded commitment's id to a string to start a session on it.
    const std::string commitmentId = client.seedCommitment(user, Json{{"plannedMinutes", 30}})["id"];
    const std::string sessionId = start(user, commitmentId);
    ASSERT_FALSE(sessionId.empty());

    Json current = rows(user, kCurrent);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]["id"], sessionId);
    EXPECT_EQ(current[0]["state"], "active");
    EXPECT_EQ(current[0]["mode"], "guard");
    // 30 planned minutes must set the end 30 × 60,000 = 1,800,000 ms after the start.
    EXPECT_EQ(*WireTime::parseIso(current[0]["planned_end"].get<std::string>()) - *WireTime::parseIso(current[0]["planned_start"].get<std::string>()),
        30 * 60'000);
    EXPECT_TRUE(isDigits(current[0]["actual_start_ms"]));
    // `->` returns the override flag as a JSON boolean, not text.
    EXPECT_EQ(current[0]["override"], false);
    EXPECT_EQ(current[0]["stuck_ms"], "0");
    EXPECT_EQ(rows(user, kLive)[0]["owner_device"], "mac");
    EXPECT_EQ(rows(user, "/rest/v1/commitments?select=status&id=eq." + commitmentId), Json::parse(R"([{"status":"in_progress"}])"));

    // A second start while one is open is refused with 409, `session_live` and the open session's
    // id.
    const auto refused = client.brain(user, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(DevServerClient::json(refused)["error"], "session_live");
    EXPECT_EQ(DevServerClient::json(refused)["sessionId"], sessionId);

    // Event times from here on are offsets in milliseconds from now.
    const std::int64_t t = WireTime::ms(std::chrono::system_clock::now());
    EXPECT_EQ(apply(user, sessionId, Json::array({event("pause", 1, t, {{"reason", "idle"}})})), "paused");
    current = rows(user, kCurrent);
    // A pause is recorded in `pauses` with its time and reason.
    EXPECT_EQ(current[0]["pauses"], Json::parse("[{\"at\":" + std::to_string(t) + ",\"reason\":\"idle\"}]"));
    EXPECT_EQ(apply(user, sessionId, Json::array({event("resume", 2, t + 1000)})), "active");
    EXPECT_EQ(apply(user, sessionId, Json::array({event("report_stuck", 3, t + 2000)})), "stuck");
    EXPECT_TRUE(isDigits(rows(user, kCurrent)[0]["stuck_at"]));
    const Json recovery{{"id", "rec_mac_1"}, {"at", t + 5000}, {"action", "clarify"}, {"outcome", "resumed"}, {"generatedSuggestion", "Outline the intro"}};
    // Worked example: stuck at t+2000 and resumed at t+5001, so `stuckMs` becomes 3001. `stuckAt`
    // is cleared, and the recovery object is kept in `recoveryActions`.
    EXPECT_EQ(apply(user, sessionId, Json::array({event("clarify_action", 4, t + 5000, {{"recovery", recovery}}), event("context_resumed", 5, t + 5001)})), "active");
    current = rows(user, kCurrent);
    EXPECT_EQ(current[0]["stuck_ms"], "3001");
    EXPECT_TRUE(current[0]["stuck_at"].is_null());
    EXPECT_EQ(current[0]["moves"][0]["generatedSuggestion"], "Outline the intro");

    const std::string events = "/rest/v1/session_events?";
    // Ordering by `at` and then `seq`, both descending, returns the last event.
    EXPECT_EQ(rows(user, events + "select=device,type:event->>type,at&session_id=eq." + sessionId + "&order=at.desc,seq.desc&limit=1"),
        Json::parse("[{\"device\":\"mac\",\"type\":\"context_resumed\",\"at\":" + std::to_string(t + 5001) + "}]"));
    // The highest `seq` stored for this device is the fifth event's.
    EXPECT_EQ(rows(user, events + "select=seq&session_id=eq." + sessionId + "&device=eq.mac&order=seq.desc&limit=1"), Json::parse(R"([{"seq":5}])"));
    const Json span = rows(user, events + "select=type:event->>type,ms:event->>at&session_id=eq." + sessionId + "&order=at.asc,seq.asc&limit=200");
    ASSERT_EQ(span.size(), 5u);
    // Ascending order puts the stuck report third; `->>` returns its payload time as text.
    EXPECT_EQ(span[2], Json::parse("{\"type\":\"report_stuck\",\"ms\":\"" + std::to_string(t + 2000) + "\"}"));

    // `end_session` at t+9000 then `complete` at t+9001. The session's `actualEnd` takes the first
    // time and the commitment's `completedAt` the second.
    EXPECT_EQ(apply(user, sessionId, Json::array({event("end_session", 6, t + 9000), event("complete", 7, t + 9001, {{"outcome", "completed"}})})), "completed");
    // A completed session drops out of both the current and the live read.
    EXPECT_TRUE(rows(user, kCurrent).empty());
    EXPECT_TRUE(rows(user, kLive).empty());
    const Json recent = rows(user, "/rest/v1/sessions?select=id,commitment_id,state,outcome:data->>outcome,updated_at&state=in.(completed,progressed,abandoned,missed)"
                                   "&order=updated_at.desc&limit=4");
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0]["outcome"], "completed");
    const Json history = rows(user, "/rest/v1/sessions?select=id,state,outcome:data->>outcome,mode,updated_at,actual_start_ms:data->>actualStart,"
                                    "actual_end_ms:data->>actualEnd,commitment_id&state=in.(completed,progressed,abandoned,missed)&updated_at=gte.2000-01-01T00:00:00Z"
                                    "&order=updated_at.desc&limit=300");
    EXPECT_EQ(history[0]["actual_end_ms"], std::to_string(t + 9000));
    EXPECT_EQ(rows(user, "/rest/v1/sessions?select=id&state=in.(completed,progressed,abandoned)&data->>actualStart=not.is.null&limit=1").size(), 1u);
    EXPECT_EQ(rows(user, "/rest/v1/sessions?select=state,actual_start_ms:data->>actualStart&limit=2000").size(), 1u);
    const Json facts = rows(user, "/rest/v1/sessions?select=commitment_id,state,actual_end_ms:data->>actualEnd,updated_at,moves:data->recoveryActions"
                                  "&state=in.(completed,progressed,abandoned,missed)&updated_at=gte.2000-01-01T00:00:00.000Z&order=updated_at.desc&limit=50");
    EXPECT_EQ(facts[0]["moves"][0]["generatedSuggestion"], "Outline the intro");
    const Json done = rows(user, "/rest/v1/commitments?select=status,priority,completed:data->>completedAt&id=eq." + commitmentId);
    EXPECT_EQ(done, Json::parse("[{\"status\":\"completed\",\"priority\":\"secondary\",\"completed\":\"" + std::to_string(t + 9001) + "\"}]"));

    // With the session finished, a new start on the same commitment succeeds.
    EXPECT_FALSE(start(user, commitmentId).empty()) << "nothing is open any more";
}

TEST_F(SessionFlowTest, TheBatchAndTheRowByRowRoadsLeadToTheSameSession)
{
    const auto other = client.signIn("ib@example.com");
    // A fixed base time, so both users' sessions see identical event times; steps are 1000 ms
    // apart.
    const std::int64_t t = 1'800'000'000'000;
    // Each entry names a sequence of event types with optional payload fields; `{}` means no extra
    // fields.
    const std::vector<std::pair<const char*, std::vector<std::pair<std::string, Json>>>> sequences = {
        {"pause and resume", {{"pause", {}}, {"resume", {}}}},
        {"stuck and recover, then pause", {{"report_stuck", {}}, {"clarify_action", {{"recovery", {{"id", "rec_mac_2"}, {"action", "clarify"}}}}}, {"context_resumed", {}}, {"pause", {}}}},
        {"end without an outcome", {{"report_stuck", {}}, {"end_session", {}}}},
        {"finish as stopped", {{"pause", {}}, {"end_session", {}}, {"complete", {{"outcome", "stopped"}}}}},
        {"a resume that does not apply", {{"resume", {}}, {"pause", {{"reason", "locked"}}}}},
    };
    const std::string select = "/rest/v1/sessions?select=state,pauses:data->pauses,stuck_ms:data->>stuckMs,stuck_at:data->>stuckAt,"
                               "outcome:data->>outcome,actual_end_ms:data->>actualEnd&id=eq.";
    for (const auto& [name, steps] : sequences) {
        // Each sequence gets a fresh commitment and session for each user: batch for `user`, row
        // by row for `other`.
        const std::string batchSession = start(user, client.seedCommitment(user, Json::object())["id"]);
        const std::string directSession = start(other, client.seedCommitment(other, Json::object())["id"]);
        Json batch = Json::array();
        for (size_t i = 0; i < steps.size(); ++i) batch.push_back(event(steps[i].first, int(i) + 1, t + std::int64_t(i) * 1000, steps[i].second));
        apply(user, batchSession, batch);
        insertDirect(other, directSession, batch);
        const Json viaBatch = rows(user, select + batchSession);
        // The projected state, pauses, stuck fields, outcome and end must match across the two
        // roads.
        EXPECT_EQ(viaBatch, rows(other, select + directSession)) << name;

        // A batch sent again, after a lost reply, changes nothing.
        apply(user, batchSession, batch);
        EXPECT_EQ(rows(user, select + batchSession), viaBatch) << name;
        // The resent batch added no rows: one event per step is stored.
        EXPECT_EQ(rows(user, "/rest/v1/session_events?select=id&session_id=eq." + batchSession).size(), steps.size()) << name;

        // Completes both sessions so the next sequence's `start` is not refused with
        // `session_live`.
        for (const auto& [who, session] : {std::pair{user, batchSession}, std::pair{other, directSession}})
            apply(who, session, Json::array({event("complete", 99, t + 99'000, {{"outcome", "stopped"}})}));
    }
}

TEST_F(SessionFlowTest, AnEventIdTakenByOtherContentIsRefusedOnBothRoads)
{
    const std::string sessionId = start(user, client.seedCommitment(user, Json::object())["id"]);
    const Json first = event("pause", 1, 1000);
    apply(user, sessionId, Json::array({first}));
    // Same event id with a changed `seq` is other content and is refused with 409
    // `duplicate_event`.
    Json changed = first;
    changed["seq"] = 2;
    const auto viaBrain = client.brain(user, "apply_events", Json{{"sessionId", sessionId}, {"events", Json::array({changed})}});
    EXPECT_EQ(viaBrain.status, 409);
    EXPECT_EQ(DevServerClient::json(viaBrain)["error"], "duplicate_event");
    // The same id posted straight to `session_events` with yet another `seq` is refused with 409
    // too.
    const Json direct{{"id", first["id"]}, {"session_id", sessionId}, {"seq", 3}, {"device", "mac"}, {"event", first["event"]}, {"at", "1970-01-01T00:00:01.000Z"}};
    EXPECT_EQ(client.post(user, "/rest/v1/session_events", Json::array({direct})).status, 409);
    // An unknown session is 404 even with an empty event list.
    EXPECT_EQ(client.brain(user, "apply_events", Json{{"sessionId", "no-such-session"}, {"events", Json::array()}}).status, 404);
}

TEST_F(SessionFlowTest, EventTimesOutsideTheirRangeAreRefusedOnBothRoadsAndChangeNothing)
{
    const std::string sessionId = start(user, client.seedCommitment(user, Json::object())["id"]);
    // `far` is the largest 64-bit value, and its negation is used for the low edge.
    const std::int64_t far = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* name;
        Json row;
    } cases[] = {
        {"a stuck report at the most negative time", event("report_stuck", 1, -far)},
        {"an end at the largest time", event("end_session", 2, far)},
        {"a row time in range with the event's own time out of it", [&] { Json row = event("pause", 3, 1000); row["event"]["at"] = far; return row; }()},
        {"a time in the year 2200", event("pause", 4, WireTime::kLatestMs)},
        {"a time before 1970", event("pause", 5, -1)},
    };
    // Each bad time is tried through the batch call and then as a direct row, and both must answer
    // 400.
    for (const auto& c : cases) {
        const auto viaBrain = client.brain(user, "apply_events", Json{{"sessionId", sessionId}, {"events", Json::array({c.row})}});
        EXPECT_EQ(viaBrain.status, 400) << c.name;
        Json direct{{"id", c.row["id"].get<std::string>() + "-direct"}, {"session_id", sessionId}, {"seq", c.row["seq"]}, {"device", "mac"},
            {"event", c.row["event"]}, {"at", c.row["at"]}};
        EXPECT_EQ(client.post(user, "/rest/v1/session_events", Json::array({direct})).status, 400) << c.name;
    }
    // Nothing was stored, and the session is still active with no stuck time counted.
    EXPECT_TRUE(rows(user, "/rest/v1/session_events?select=id&session_id=eq." + sessionId).empty());
    const Json session = rows(user, kCurrent);
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0]["state"], "active");
    EXPECT_EQ(session[0]["stuck_ms"], "0");

    // The edges of the range are times like any other.
    EXPECT_EQ(apply(user, sessionId, Json::array({event("report_stuck", 6, 0), event("end_session", 7, WireTime::kLatestMs - 1)})), "progressed");
    EXPECT_EQ(rows(user, kCurrent).size(), 0u);
}

TEST_F(SessionFlowTest, ExtendingMovesThePlannedEndOfARunningSessionOnly)
{
    const std::string sessionId = start(user, client.seedCommitment(user, Json{{"plannedMinutes", 20}})["id"]);
    const std::string before = rows(user, kLive)[0]["planned_end"];
    // 15 extra minutes must move the end by 15 × 60,000 = 900,000 ms, and the live read must show
    // the new end.
    const auto extended = client.brain(user, "extend_session", Json{{"sessionId", sessionId}, {"minutes", 15}});
    ASSERT_EQ(extended.status, 200);
    const Json reply = DevServerClient::json(extended);
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(*WireTime::parseIso(reply["plannedEnd"].get<std::string>()) - *WireTime::parseIso(before), 15 * 60'000);
    EXPECT_EQ(rows(user, kLive)[0]["planned_end"], reply["plannedEnd"]);

    // Zero, 121, a numeric string and a fraction are each refused with 400.
    for (const Json& minutes : {Json(0), Json(121), Json("10"), Json(2.5)})
        EXPECT_EQ(client.brain(user, "extend_session", Json{{"sessionId", sessionId}, {"minutes", minutes}}).status, 400) << minutes;
    apply(user, sessionId, Json::array({event("end_session", 1, 5000)}));
    // Once the session has ended, extending it is 409.
    EXPECT_EQ(client.brain(user, "extend_session", Json{{"sessionId", sessionId}, {"minutes", 10}}).status, 409);
}

TEST_F(SessionFlowTest, TheCloseOutReadOffersAnAllowOnlyForUnansweredSubjects)
{
    const std::string sessionId = start(user, client.seedCommitment(user, Json::object())["id"]);
    const Json input{{"onContextPct", 0.8}, {"activeMs", 1500000}, {"plannedMinutes", 25}, {"driftCount", 1}, {"fastRecoveries", 1},
        {"medianRecoverySec", nullptr}, {"overrideUsed", false}, {"concluded", true}};
    // Adds `judgedCandidate` only when one is given, so `read(nullptr)` tests the read without it.
    auto read = [&](const Json& candidate) {
        Json extra{{"sessionId", sessionId}, {"momentum", 72}, {"momentumInput", input}};
        if (!candidate.is_null()) extra["judgedCandidate"] = candidate;
        const auto response = client.brain(user, "session_read", extra);
        EXPECT_EQ(response.status, 200) << response.body;
        return DevServerClient::json(response);
    };
    // A 12-minute candidate yields an offer with the subject lowercased, a `design` work type,
    // `judged` as reason and the minutes kept.
    const Json offered = read(Json{{"subject", "Figma"}, {"minutes", 12}});
    EXPECT_TRUE(offered["observation"].is_string());
    EXPECT_EQ(offered["allowOffer"]["subject"], "figma");
    EXPECT_EQ(offered["allowOffer"]["workType"], "design");
    EXPECT_EQ(offered["allowOffer"]["reason"], "judged");
    EXPECT_EQ(offered["allowOffer"]["minutes"], 12);
    // With only 4 minutes the same subject yields no offer.
    EXPECT_FALSE(read(Json{{"subject", "Figma"}, {"minutes", 4}}).contains("allowOffer"));

    EXPECT_EQ(client.brain(user, "add_work_allow", Json{{"subject", "Figma"}, {"workType", "design"}, {"allowed", false}}).status, 200);
    // The subject was declined in mixed case and is asked about in lowercase, yet the answer still
    // counts.
    EXPECT_FALSE(read(Json{{"subject", "figma"}, {"minutes", 30}}).contains("allowOffer")) << "a declined offer counts as an answer";

    // A day dump for today with an unpicked item makes the read add `dumpRoom`.
    client.seed(user, "day_dumps", Json::array({Json{{"day_key", DevServerClient::today()},
                                       {"record", {{"say", "ok"}, {"items", Json::array({Json{{"id", "i1"}, {"text", "Call the bank"}, {"picked", false}}})}}}}}));
    EXPECT_TRUE(read(nullptr)["dumpRoom"].is_string());
    EXPECT_EQ(client.brain(user, "session_read", Json{{"sessionId", sessionId}}).status, 400) << "momentumInput is required";
    // A subject of only a space is refused with 400.
    EXPECT_EQ(client.brain(user, "add_work_allow", Json{{"subject", " "}, {"workType", "design"}, {"allowed", true}}).status, 400);
}

TEST_F(SessionFlowTest, AnAdminSetSessionReadReplyAnswersOnceForItsUserOnly)
{
    const auto other = client.signIn("ib@example.com");
    const std::string mine = start(user, client.seedCommitment(user, Json::object())["id"]);
    const std::string theirs = start(other, client.seedCommitment(other, Json::object())["id"]);
    const Json input{{"onContextPct", 0.8}, {"activeMs", 1500000}, {"plannedMinutes", 25}, {"driftCount", 0}, {"fastRecoveries", 0},
        {"medianRecoverySec", nullptr}, {"overrideUsed", false}, {"concluded", true}};
    const auto read = [&](const DevServerClient::User& who, const std::string& sessionId) {
        return client.brain(who, "session_read", Json{{"sessionId", sessionId}, {"momentum", 72}, {"momentumInput", input}});
    };
    // Posts to the admin endpoint for the first user with the server's admin key; the reply set
    // applies to that user only.
    const auto setNext = [&](const Json& body) {
        Json full = body;
        full["user_id"] = user.id;
        return client.send("POST", "/admin/v1/session_read_reply", full.dump(), "", {{"x-admin-key", server.adminKey()}});
    };

    // An extreme `minutes` and an empty observation show the set reply is returned verbatim, not
    // built by the server.
    const Json offer{{"allowOffer", {{"subject", "Figma"}, {"workType", "design"}, {"minutes", 1e300}}}, {"observation", ""}};
    ASSERT_EQ(setNext(Json{{"reply", offer}}).status, 200);
    // The other user's read is answered by the server itself, so it carries no offer.
    const auto otherReply = read(other, theirs);
    ASSERT_EQ(otherReply.status, 200);
    EXPECT_FALSE(DevServerClient::json(otherReply).contains("allowOffer")) << "another user's reply is the server's own";
    const auto set = read(user, mine);
    ASSERT_EQ(set.status, 200);
    EXPECT_EQ(DevServerClient::json(set), offer);
    // The next read falls back to the server's own reply.
    EXPECT_TRUE(DevServerClient::json(read(user, mine))["observation"].is_string()) << "the setting answers once";

    // A set status of 500 fails one read, and the read after it succeeds.
    ASSERT_EQ(setNext(Json{{"status", 500}}).status, 200);
    EXPECT_EQ(read(user, mine).status, 500);
    EXPECT_EQ(read(user, mine).status, 200);

    // Status 200 without a `reply`, and a 302 status, are refused with 400.
    EXPECT_EQ(setNext(Json{{"status", 200}}).status, 400) << "a reply is needed";
    EXPECT_EQ(setNext(Json{{"status", 302}}).status, 400);
    // A wrong admin key is 401.
    EXPECT_EQ(client.send("POST", "/admin/v1/session_read_reply", Json{{"user_id", user.id}, {"reply", offer}}.dump(), "", {{"x-admin-key", "wrong"}}).status, 401);
}

TEST_F(SessionFlowTest, RefreshContextBuildsTheListsOfTheRunningSession)
{
    // With no session running, the context has a null `sessionId` and an empty restrict list.
    const auto empty = DevServerClient::json(client.brain(user, "refresh_context"));
    EXPECT_TRUE(empty["sessionId"].is_null());
    EXPECT_EQ(empty["restrict"], Json::array());

    // Records a learned allow for a subject before the session starts, so it can appear in the
    // context.
    client.brain(user, "add_work_allow", Json{{"subject", "Slack"}, {"workType", "communication"}, {"allowed", true}});
    const std::string commitmentId = client.seedCommitment(user, Json{{"title", "Quarterly report draft"}, {"outcomeStatement", "Quarterly report drafted"},
        {"expectedApps", {"LibreOffice Writer"}}, {"expectedWebsites", {"https://www.docs.example.com/q3"}}, {"knownDistractions", {"YouTube"}}})["id"];
    const std::string sessionId = start(user, commitmentId);
    const Json context = DevServerClient::json(client.brain(user, "refresh_context"));
    EXPECT_EQ(context["sessionId"], sessionId);
    EXPECT_EQ(context["restrict"], Json::array({"YouTube"}));
    // Expected apps and websites come first as written, then the learned subject lowercased.
    EXPECT_EQ(context["allow"], Json::array({"LibreOffice Writer", "https://www.docs.example.com/q3", "slack"}));
    // The website is reduced to its host, without scheme, `www` or path.
    EXPECT_EQ(context["topicSites"], Json::array({"docs.example.com"}));
    // Words from the title show up lowercased among the allow terms.
    EXPECT_NE(std::find(context["allowTerms"].begin(), context["allowTerms"].end(), "quarterly"), context["allowTerms"].end());

    // The context is also stored as the user's `session_context` row and mirrored into
    // `profiles.app_state`.
    const Json row = rows(user, "/rest/v1/session_context?select=*&user_id=eq." + user.id);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["session_id"], sessionId);
    EXPECT_EQ(row[0]["restrict_list"], context["restrict"]);
    EXPECT_TRUE(row[0]["block_copy"].is_string());
    EXPECT_EQ(rows(user, "/rest/v1/profiles?select=restrict:app_state->sessionRestrict&id=eq." + user.id)[0]["restrict"], context["restrict"]);
    EXPECT_TRUE(rows(user, "/rest/v1/profiles?select=copy:app_state->>sessionBlockCopy&id=eq." + user.id)[0]["copy"].is_string());
}

TEST_F(SessionFlowTest, RefreshContextMergesLongListsKeepingEachEntryOnce)
{
    // Lists written over REST are not capped as proposals are: thousands of
    // entries, each twice in another case, merge once each and in order.
    Json apps = Json::array();
    // Two case forms of 4000 names give 8000 entries and 4000 distinct names when letter case is
    // ignored.
    for (const char* form : {"app%d", "APP%d"}) {
        for (int i = 0; i < 4000; ++i) {
            char name[16];
            // The longest name, `APP3999`, fits the 16-byte buffer with room to spare.
            std::snprintf(name, sizeof name, form, i);
            apps.push_back(name);
        }
    }
    start(user, client.seedCommitment(user, Json{{"expectedApps", apps}, {"knownDistractions", apps}})["id"]);
    const auto response = client.brain(user, "refresh_context");
    ASSERT_EQ(response.status, 200);
    const Json context = DevServerClient::json(response);
    // Only the first case form survives, in its original order.
    ASSERT_EQ(context["allow"].size(), 4000u);
    EXPECT_EQ(context["allow"][0], "app0");
    EXPECT_EQ(context["allow"][3999], "app3999");
    EXPECT_EQ(context["restrict"].size(), 4000u);
}

TEST_F(SessionFlowTest, TheLearnedAllowListIsTheUsersOwnForTheirOwnCommitment)
{
    const std::string commitmentId = client.seedCommitment(user, Json::object())["id"];
    // Two allowed case forms of one subject and one declined subject resolve to the single
    // lowercase allowed subject.
    for (const auto& [subject, allowed] : {std::pair{"Figma", true}, std::pair{"Slack", false}, std::pair{"figma", true}})
        ASSERT_EQ(client.brain(user, "add_work_allow", Json{{"subject", subject}, {"workType", subject == std::string("Slack") ? "chat" : "design"}, {"allowed", allowed}}).status, 200);
    const auto resolved = client.brain(user, "resolve_context", Json{{"commitmentId", commitmentId}});
    ASSERT_EQ(resolved.status, 200);
    EXPECT_EQ(DevServerClient::json(resolved), (Json{{"allow", {"figma"}}}));

    const auto other = client.signIn("ic@example.com");
    // Another user asking about this commitment gets 404, and a request without `commitmentId`
    // gets 400.
    EXPECT_EQ(client.brain(other, "resolve_context", Json{{"commitmentId", commitmentId}}).status, 404);
    EXPECT_EQ(client.brain(user, "resolve_context").status, 400);
}

TEST_F(SessionFlowTest, RefreshContextAddsToTheProfilesOwnListAndKeepsItsBlockCopy)
{
    // The lists the profile holds of its own, written as the server would.
    sqlite3* db = nullptr;
    // Opens the server's database directly to write profile state that REST refuses to write.
    ASSERT_EQ(sqlite3_open_v2((server.dataDir() / "zelkor-devserver.sqlite3").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // `json_set` adds a restrict list and block copy to `app_state`, creating the object if it is
    // null.
    const std::string update = "UPDATE profiles SET app_state = json_set(coalesce(app_state, '{}'), '$.sessionRestrict', json('[\"Reddit\",\"youtube\"]'), "
                               "'$.sessionBlockCopy', 'Not now.') WHERE id = '" + user.id + "'";
    EXPECT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Exactly one profile row must have been changed.
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
    const std::string commitmentId = client.seedCommitment(user, Json{{"title", "Essay"}, {"knownDistractions", {"YouTube", "Hacker News"}}})["id"];
    start(user, commitmentId);
    const Json context = DevServerClient::json(client.brain(user, "refresh_context"));
    // The second commitment entry is dropped because the profile already holds it in another case,
    // while the third is appended.
    EXPECT_EQ(context["restrict"], Json::array({"Reddit", "youtube", "Hacker News"})) << "both lists, without repeats ignoring case";
    const Json row = rows(user, "/rest/v1/session_context?select=block_copy&user_id=eq." + user.id);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["block_copy"], "Not now.") << "the profile's block copy, not a made-up one";
    EXPECT_EQ(rows(user, "/rest/v1/profiles?select=copy:app_state->>sessionBlockCopy&id=eq." + user.id)[0]["copy"], "Not now.");
}

TEST_F(SessionFlowTest, DeletingACommitmentTakesItsOpenSessionsButKeepsFinishedOnes)
{
    const std::string finishedOn = client.seedCommitment(user, Json::object())["id"];
    const std::string finished = start(user, finishedOn);
    // `complete` alone, without `end_session`, finishes the session.
    apply(user, finished, Json::array({event("complete", 1, 1000, {{"outcome", "completed"}})}));

    const std::string openOn = client.seedCommitment(user, Json::object())["id"];
    start(user, openOn);
    // Only the second request arrives (the first may fail): the open session still goes.
    EXPECT_EQ(client.remove(user, "/rest/v1/commitments?id=eq." + openOn).status, 204);
    EXPECT_TRUE(rows(user, kCurrent).empty());
    // Starting on another commitment works, so no open session was left behind.
    EXPECT_FALSE(start(user, client.seedCommitment(user, Json::object())["id"]).empty()) << "no orphan blocks the next start";

    // Deletes only the unfinished sessions; the finished one is in the excluded list, and the call
    // still answers 204.
    EXPECT_EQ(client.remove(user, "/rest/v1/sessions?commitment_id=eq." + finishedOn
                      + "&state=not.in.(completed,progressed,abandoned,missed,rescheduled,interrupted,failed_to_sync)")
                  .status,
        204);
    EXPECT_EQ(client.remove(user, "/rest/v1/commitments?id=eq." + finishedOn).status, 204);
    // The finished session survives the commitment's deletion with its `commitment_id` intact.
    EXPECT_EQ(rows(user, "/rest/v1/sessions?select=id,commitment_id&id=eq." + finished), Json::parse("[{\"id\":\"" + finished + "\",\"commitment_id\":\"" + finishedOn + "\"}]"));
}

TEST_F(SessionFlowTest, TheFirstSessionReadAnswersForTheTokensUserAlone)
{
    // The read names no user: the token decides whose sessions it sees.
    const std::string read = "/rest/v1/sessions?select=id&state=in.(completed,progressed,abandoned)&data->>actualStart=not.is.null&limit=1";
    const auto other = client.signIn("ib@example.com");
    EXPECT_TRUE(rows(user, read).empty());
    EXPECT_TRUE(rows(other, read).empty());

    const std::string session = start(user, client.seedCommitment(user, Json::object())["id"]);
    // A running session does not match the finished states in the read.
    EXPECT_TRUE(rows(user, read).empty()) << "a running session is no finished one";
    // The outcome text here is `done`, not `completed`, and the session still reads as finished in
    // this read.
    apply(user, session, Json::array({event("complete", 1, 1'800'000'000'000, {{"outcome", "done"}})}));
    const Json mine = rows(user, read);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["id"], session);
    EXPECT_TRUE(rows(other, read).empty()) << "the other account has still never run one";
}
