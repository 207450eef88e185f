/*
 * Tests the brain function's report actions (get_weekly, get_monthly and get_calibration) against
 * a dev server started by the harness. Each test first calls them with no data, then again after
 * seeding work through the same actions and REST routes the app uses. SetUp signs one user in
 * before every test. finishSession gives that user one new commitment and one session on it, ended
 * by a single "complete" event carrying the outcome.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "WireTime.h"

#include <gtest/gtest.h>

namespace {

class ReportActionsTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("ra@example.com"); }

    // A non-200 answer is reported with the action and body, but EXPECT is not fatal. The body is
    // still parsed and returned, so the test's own checks run and report too.
    Json call(const DevServerClient::User& who, const std::string& action, const Json& extra = Json::object())
    {
        const auto response = client.brain(who, action, extra);
        EXPECT_EQ(response.status, 200) << action << ": " << response.body;
        return DevServerClient::json(response);
    }

    // A session on a new commitment, started and finished with `outcome`.
    void finishSession(const std::string& title, const std::string& outcome)
    {
        const std::string commitmentId = client.seedCommitment(user, Json{{"title", title}, {"outcomeStatement", title + " done"}})["id"];
        const std::string sessionId = call(user, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}})["sessionId"];
        const std::int64_t now = WireTime::ms(std::chrono::system_clock::now());
        // A session here has exactly one event, so seq 1 and the id derived from the session id
        // are enough to make it unique.
        const Json complete{{"id", "sev_" + sessionId}, {"seq", 1}, {"device", "mac"}, {"at", now}, {"event", {{"type", "complete"}, {"outcome", outcome}}}};
        call(user, "apply_events", Json{{"sessionId", sessionId}, {"events", Json::array({complete})}});
    }

    // Members are built in declaration order, so the harness exists before the client that is
    // constructed on it.
    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

} // namespace

TEST_F(ReportActionsTest, WeekAndMonthCountTheUsersOwnWorkAndSayNothingWithoutIt)
{
    const Json emptyWeek = call(user, "get_weekly");
    EXPECT_EQ(emptyWeek["text"], "") << "no session, no report";
    EXPECT_EQ(emptyWeek["report"], (Json{{"sessions", 0}, {"moved", 0}, {"made", 0}, {"kept", 0}, {"focusLabel", ""}}));
    const Json emptyMonth = call(user, "get_monthly");
    EXPECT_EQ(emptyMonth["emittable"], false);
    EXPECT_EQ(emptyMonth["record"]["done"], Json::array());

    // Three sessions on three commitments, one each completed, stopped and abandoned. Two of the
    // commitments share the title "Report". The expected week counts 3 sessions and 3 made, 2
    // moved and 1 kept, with focusLabel taken from the "Report done" outcome statement. The month
    // lists "Report" once as done.
    finishSession("Report", "completed");
    finishSession("Slides", "stopped");
    finishSession("Report", "abandoned");
    // A second user's commitment must not change the first user's counts: made stays 3.
    const auto other = client.signIn("rb@example.com");
    client.seedCommitment(other, Json::object());

    const Json week = call(user, "get_weekly");
    EXPECT_FALSE(week["text"].get<std::string>().empty());
    EXPECT_EQ(week["report"], (Json{{"sessions", 3}, {"moved", 2}, {"made", 3}, {"kept", 1}, {"focusLabel", "Report done"}}));
    const Json month = call(user, "get_monthly");
    EXPECT_EQ(month["emittable"], true);
    EXPECT_EQ(month["record"]["done"], Json::array({"Report"}));
    EXPECT_EQ(month["record"]["made"], 3);
    EXPECT_EQ(month["record"]["finished"], 3);
    const std::string label = month["record"]["monthLabel"];
    // Compares the label's last four characters with the four-digit year that begins today's date
    // string, so the label must end in the current year.
    EXPECT_EQ(label.substr(label.size() - 4), DevServerClient::today().substr(0, 4)) << label;
}

TEST_F(ReportActionsTest, CalibrationSpeaksEachLineOnlyOnceThereIsEnoughToSayIt)
{
    // With no events, sessions or shaping records, no calibration line is spoken.
    EXPECT_EQ(call(user, "get_calibration"), (Json{{"lines", Json::object()}}));

    // Five opening events go straight to the events table on five days. They fall at 490 to 530
    // minutes past midnight, whose middle and mean are both 510 minutes, i.e. 08:30, the time the
    // rhythm line is expected to mention.
    for (int day = 1; day <= 5; ++day) {
        const Json opened{{"user_id", user.id}, {"name", "mac_opened"},
            {"props", {{"dayKey", "2026-03-0" + std::to_string(day)}, {"minutesFromMidnight", 480 + day * 10}, {"tzOffsetMinutes", 0}}}};
        ASSERT_EQ(client.post(user, "/rest/v1/events", Json::array({opened})).status, 201);
    }
    for (const char* outcome : {"completed", "stopped", "abandoned"}) finishSession("Report", outcome);
    // One shaping record is "added" and two are "abandoned". The assertions below look only for
    // substrings inside each line, not for whole texts.
    for (int i = 0; i < 3; ++i) call(user, "record_shaping", Json{{"outcome", i == 0 ? "added" : "abandoned"}, {"turns", Json::array()}});

    const Json lines = call(user, "get_calibration")["lines"];
    EXPECT_NE(lines.value("rhythm", "").find("08:30"), std::string::npos) << lines.dump();
    EXPECT_NE(lines.value("closeout", "").find("2 moved"), std::string::npos) << lines.dump();
    EXPECT_NE(lines.value("shaping", "").find("1 ended"), std::string::npos) << lines.dump();
}
