/*
 * Checks the plan actions of the brain function for one signed-in user: repeat_commitment,
 * reorder_commitment, reschedule_commitment, and evaporation on the first call of a day.
 * Commitments are seeded directly and each action is called with an expected status. The stored
 * row is then read back over REST to see what the action wrote.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"

#include <gtest/gtest.h>

namespace {

class PlanActionsTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("ja@example.com"); }

    std::string commitment(Json data = Json::object()) { return client.seedCommitment(user, std::move(data))["id"]; }
    // The status defaults to 200. A mismatch is recorded, but the body is still parsed and
    // returned.
    Json call(const std::string& action, const Json& extra, int status = 200)
    {
        const auto response = client.brain(user, action, extra);
        EXPECT_EQ(response.status, status) << action << ": " << response.body;
        return DevServerClient::json(response);
    }
    // ->> reads a key of the data column as text, so numbers come back as strings (planOrder "1")
    // and a missing key comes back as null.
    Json row(const std::string& id)
    {
        return DevServerClient::json(client.get(user, "/rest/v1/commitments?select=status,priority,planOrder:data->>planOrder,plannedDate:data->>plannedDate,"
                                                      "evaporated:data->>evaporatedAt,plannedAt:data->>plannedAt&id=eq." + id))[0];
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

} // namespace

TEST_F(PlanActionsTest, RepeatBringsACommitmentBackUntilTodayIsFull)
{
    const std::string today = DevServerClient::today();
    const std::string a = commitment(Json{{"planOrder", 0}});
    // An archived commitment from an old day, secondary and evaporated; repeating it clears all of
    // that.
    const std::string old = commitment(Json{{"status", "archived"}, {"priority", "secondary"}, {"plannedDate", "2020-01-01"}, {"evaporatedAt", 1}});
    const Json repeated = call("repeat_commitment", Json{{"commitmentId", old}, {"dayKey", today}});
    EXPECT_EQ(repeated["plan"], Json::array({a, old}));
    // Placed after a, which sits at 0, it takes planOrder 1. It becomes scheduled and primary on
    // today, and loses evaporatedAt and any planned time.
    EXPECT_EQ(row(old), Json::parse("{\"status\":\"scheduled\",\"priority\":\"primary\",\"planOrder\":\"1\",\"plannedDate\":\"" + today
                            + "\",\"evaporated\":null,\"plannedAt\":null}"));
    EXPECT_EQ(call("repeat_commitment", Json{{"commitmentId", a}, {"dayKey", today}})["plan"].size(), 2u) << "already on today: nothing changes";

    // A third commitment is seeded with defaults. The next repeat is then refused with 409 and its
    // row stays archived.
    commitment();
    const std::string fourth = commitment(Json{{"status", "archived"}, {"plannedDate", "2020-01-01"}});
    const Json refused = call("repeat_commitment", Json{{"commitmentId", fourth}, {"dayKey", today}}, 409);
    EXPECT_NE(refused.dump().find("cap_reached"), std::string::npos) << "the client looks for this marker";
    EXPECT_EQ(row(fourth)["status"], "archived");
    call("repeat_commitment", Json{{"commitmentId", "no-such-commitment"}, {"dayKey", today}}, 404);
}

TEST_F(PlanActionsTest, ReorderMovesWithinTodaysPlanAndRenumbersIt)
{
    const std::string today = DevServerClient::today();
    const std::string a = commitment(Json{{"planOrder", 0}});
    const std::string b = commitment(Json{{"planOrder", 1}});
    const std::string c = commitment(Json{{"planOrder", 2}});
    struct Case {
        const char* name;
        std::string id;
        Json extra;
        Json plan;
    };
    // Steps run in order on one plan, starting from a, b, c. a down gives b a c; c down stays; c
    // up gives b c a. a up with position 0 moves by direction to b a c, where position 0 alone
    // would have put it first. b to position 9 is clamped to the end, a c b. c with neither goes
    // to the front, c a b.
    const std::vector<Case> cases = {
        {"down", a, {{"direction", "down"}}, {b, a, c}},
        {"down at the end stays", c, {{"direction", "down"}}, {b, a, c}},
        {"up", c, {{"direction", "up"}}, {b, c, a}},
        {"direction wins over position", a, {{"direction", "up"}, {"position", 0}}, {b, a, c}},
        {"position, clamped", b, {{"position", 9}}, {a, c, b}},
        {"neither: today's focus", c, Json::object(), {c, a, b}},
    };
    for (const auto& step : cases) {
        Json extra = step.extra;
        extra["commitmentId"] = step.id;
        extra["dayKey"] = today;
        EXPECT_EQ(call("reorder_commitment", extra)["plan"], step.plan) << step.name;
    }
    // Stored orders are renumbered from 0 along the final plan c, a, b.
    EXPECT_EQ(row(c)["planOrder"], "0");
    EXPECT_EQ(row(b)["planOrder"], "2");
    call("reorder_commitment", Json{{"commitmentId", a}, {"dayKey", today}, {"direction", "sideways"}}, 400);
    call("reorder_commitment", Json{{"commitmentId", a}, {"dayKey", today}, {"position", -1}}, 400);
}

TEST_F(PlanActionsTest, RescheduleKeepsTwoDigitTimesAndClears)
{
    const std::string id = commitment();
    EXPECT_EQ(call("reschedule_commitment", Json{{"commitmentId", id}, {"plannedAt", "9:05"}})["plannedAt"], "09:05");
    EXPECT_EQ(row(id)["plannedAt"], "09:05");
    // An empty string clears the time, while leaving plannedAt out altogether is refused below.
    EXPECT_TRUE(call("reschedule_commitment", Json{{"commitmentId", id}, {"plannedAt", ""}})["plannedAt"].is_null());
    EXPECT_TRUE(row(id)["plannedAt"].is_null());
    // Hour 24, minute 60, no colon, a one-digit minute and words are all refused. A one-digit hour
    // is accepted and padded.
    for (const char* bad : {"24:00", "9:60", "0905", "9:5", "noon"}) call("reschedule_commitment", Json{{"commitmentId", id}, {"plannedAt", bad}}, 400);
    call("reschedule_commitment", Json{{"commitmentId", id}}, 400);
}

TEST_F(PlanActionsTest, TheFirstCallOfANewDayEvaporatesWaitingWorkOfEarlierDays)
{
    const std::string waiting = commitment(Json{{"plannedDate", "2020-01-01"}, {"status", "ready"}});
    const std::string progressed = commitment(Json{{"plannedDate", "2020-01-01"}, {"status", "progressed"}});
    const std::string todays = commitment();
    // refresh_context serves as the day's first call; the three rows are then read back to see
    // which were evaporated.
    call("refresh_context", Json::object());
    const Json gone = row(waiting);
    EXPECT_EQ(gone["status"], "archived");
    EXPECT_EQ(gone["priority"], "secondary");
    EXPECT_FALSE(gone["evaporated"].is_null());
    EXPECT_EQ(row(progressed)["status"], "progressed") << "it carries a pick-up ask";
    EXPECT_EQ(row(todays)["status"], "scheduled");
}
