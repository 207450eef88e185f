/*
 * Drives the learning actions through a local dev server. A signed-in user gets finished sessions
 * and drift events placed at one hour of the day, then get_insights, respond_insight and
 * set_policy_enabled are called and their JSON answers checked. Expected counts come from
 * LearningActions' own constants, so the tests follow any change to those thresholds.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "WireTime.h"
#include "functions/LearningActions.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class LearningActionsTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("le@example.com"); }

    HttpResponse call(const std::string& action, const Json& extra = Json::object()) { return client.brain(user, action, extra); }
    // Records a failure on any status but 200 without stopping the test, then returns the parsed
    // body.
    Json ok(const std::string& action, const Json& extra = Json::object())
    {
        const auto response = call(action, extra);
        EXPECT_EQ(response.status, 200) << action << ": " << response.body;
        return DevServerClient::json(response);
    }

    // Finished sessions that each ran from now until two days on, and drifts
    // that began inside all of them at one hour of the day.
    void sessionsWithDrifts(std::size_t sessions, std::size_t drifts)
    {
        const std::int64_t now = WireTime::ms(std::chrono::system_clock::now());
        for (std::size_t i = 0; i < sessions; ++i) {
            const std::string commitmentId = client.seedCommitment(user, Json::object())["id"];
            const std::string sessionId = ok("start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}})["sessionId"];
            const std::int64_t end = now + 2 * 86'400'000;
            ok("apply_events", Json{{"sessionId", sessionId},
                                   {"events", Json::array({Json{{"id", "end-" + sessionId}, {"seq", 1}, {"device", "mac"}, {"at", end},
                                                  {"event", {{"type", "end_session"}, {"at", end}}}}})}});
        }
        // Returning here keeps driftHour from an earlier call, which the first test relies on when
        // it adds a session with no drifts.
        if (drifts == 0) return;
        // Rounds now down to its hour, then adds 20 hours and half an hour: at 10:15 this gives
        // 06:30 the next day, well inside sessions that end two days on.
        const std::int64_t driftAt = (now / 3'600'000 + 20) * 3'600'000 + 1'800'000; // half past, most of a day on
        // Hour of day in UTC, since epoch milliseconds divided by an hour and taken modulo 24
        // ignore any time zone. It builds the expected insight id.
        driftHour = int(driftAt / 3'600'000 % 24);
        for (std::size_t i = 0; i < drifts; ++i) {
            // Each drift is one millisecond later than the last, so the rows differ while all
            // share driftHour.
            ASSERT_EQ(client.post(user, "/rest/v1/drift_events", Json::array({Json{{"detail", "feed"}, {"started_at", WireTime::iso(driftAt + std::int64_t(i))}}})).status,
                201);
        }
    }

    // Declared before client, which takes it in its initialiser; members are built in declaration
    // order.
    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
    int driftHour = 0;
};

} // namespace

TEST_F(LearningActionsTest, ARecommendationNeedsEnoughSessionsAndAPattern)
{
    EXPECT_EQ(ok("get_insights"), (Json{{"top", nullptr}, {"policies", Json::array()}}));
    // kMinSessions - 1 sessions with kMinDrifts drifts: the pattern is there, but the session
    // count is one short.
    sessionsWithDrifts(LearningActions::kMinSessions - 1, LearningActions::kMinDrifts);
    EXPECT_TRUE(ok("get_insights")["top"].is_null()) << "one session short";
    // One more session and no new drifts: the count reaches kMinSessions, and driftHour keeps its
    // first value.
    sessionsWithDrifts(1, 0);
    const Json top = ok("get_insights")["top"];
    ASSERT_TRUE(top.is_object());
    EXPECT_EQ(top["id"], "drift-hour-" + std::to_string(driftHour));
    EXPECT_EQ(top["supportingSessionIds"].size(), LearningActions::kMinSessions);
    EXPECT_EQ(top["confidence"], LearningActions::confidenceFor(LearningActions::kMinSessions));
    EXPECT_FALSE(top["recommendation"].get<std::string>().empty());
    EXPECT_EQ(ok("get_insights")["top"]["id"], top["id"]) << "the same pattern keeps its id";
}

TEST_F(LearningActionsTest, AnswersHideTheRecommendationAndApplyMakesAPolicyTheUserSwitches)
{
    sessionsWithDrifts(LearningActions::kMinSessions, LearningActions::kMinDrifts);
    const std::string id = ok("get_insights")["top"]["id"];

    // An unknown response word is a bad request. An hour that no day has was never offered, so it
    // is not found.
    EXPECT_EQ(call("respond_insight", Json{{"insightId", id}, {"response", "maybe"}}).status, 400);
    EXPECT_EQ(call("respond_insight", Json{{"insightId", "drift-hour-99"}, {"response", "apply"}}).status, 404) << "never offered";
    EXPECT_EQ(ok("respond_insight", Json{{"insightId", id}, {"response", "not_now"}}), (Json{{"policies", Json::array()}}));
    EXPECT_TRUE(ok("get_insights")["top"].is_null()) << "hidden for a week";
    // One hour past the not-now period, so the hidden recommendation is due again.
    server.advanceClock(std::chrono::hours(24 * LearningActions::kNotNowDays) + 1h);
    user = client.signIn(user.email); // the old token has run out
    ASSERT_TRUE(ok("get_insights")["top"].is_object()) << "offered again after the week";

    const Json applied = ok("respond_insight", Json{{"insightId", id}, {"response", "apply"}});
    ASSERT_EQ(applied["policies"].size(), 1u);
    EXPECT_EQ(applied["policies"][0]["id"], id);
    EXPECT_EQ(applied["policies"][0]["enabled"], true);
    EXPECT_FALSE(applied["policies"][0]["label"].get<std::string>().empty());
    const Json after = ok("get_insights");
    EXPECT_TRUE(after["top"].is_null()) << "an applied recommendation is not offered again";
    EXPECT_EQ(after["policies"], applied["policies"]);

    // Switching the policy off, then three refused calls: a non-boolean value (400), an unknown id
    // (404) and the same id under another user (404). The last check shows that none of the
    // refused calls changed the policy.
    EXPECT_EQ(ok("set_policy_enabled", Json{{"id", id}, {"enabled", false}})["policies"][0]["enabled"], false);
    EXPECT_EQ(call("set_policy_enabled", Json{{"id", id}, {"enabled", "no"}}).status, 400);
    EXPECT_EQ(call("set_policy_enabled", Json{{"id", "nope"}, {"enabled", true}}).status, 404);
    const auto other = client.signIn("lf@example.com");
    EXPECT_EQ(client.brain(other, "set_policy_enabled", Json{{"id", id}, {"enabled", true}}).status, 404) << "another user's policy";
    EXPECT_EQ(ok("get_insights")["policies"][0]["enabled"], false);
}
