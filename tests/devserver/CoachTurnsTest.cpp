#include "DevServerClient.h"
#include "DevServerHarness.h"

#include <gtest/gtest.h>

namespace {

const Json kAllVerbs = Json::array({"start_session", "pause", "resume", "finish", "stuck", "extend", "move_done", "next_move"});

Json turnOf(const std::string& text, bool withVerbs = true)
{
    Json body{{"turns", Json::array({{{"role", "user"}, {"text", text}}})}, {"scope", "free"}};
    if (withVerbs) body["coachVerbs"] = kAllVerbs;
    return body;
}

class CoachTurnsTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("coach@example.com"); }

    Json turn(const DevServerClient::User& who, const Json& body)
    {
        const auto response = client.brain(who, "assistant_turn", body);
        EXPECT_EQ(response.status, 200) << response.body;
        return DevServerClient::json(response);
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

TEST_F(CoachTurnsTest, RulesAnswerAndNameThemselves)
{
    const auto proposal = turn(user, turnOf("Write the quarterly report draft"));
    ASSERT_TRUE(proposal.contains("proposal"));
    EXPECT_EQ(proposal["proposal"]["title"], "Write the quarterly report draft");
    EXPECT_EQ(proposal["say"].get<std::string>().rfind("Proposal rule", 0), 0u);

    const auto ask = turn(user, turnOf("the report"));
    EXPECT_EQ(ask["ask"], "What result do you want from this?");
    EXPECT_EQ(ask["options"].size(), 4u);

    const auto notOpen = turn(user, turnOf("pause lunch"));
    EXPECT_EQ(notOpen["dropped"], (Json::array({{{"type", "pause"}, {"reason", "not_open"}}})));
    const auto notDeclared = turn(user, turnOf("resume", false));
    EXPECT_EQ(notDeclared["dropped"], (Json::array({{{"type", "resume"}, {"reason", "not_declared"}}})));

    EXPECT_GT(notDeclared["turnId"].get<std::int64_t>(), notOpen["turnId"].get<std::int64_t>());
    EXPECT_GT(notOpen["turnId"].get<std::int64_t>(), proposal["turnId"].get<std::int64_t>());
}

TEST_F(CoachTurnsTest, TurnIdsArePerUserAndCoachOffSaysNothing)
{
    turn(user, turnOf("one two"));
    turn(user, turnOf("one two"));
    const auto other = client.signIn("other@example.com");
    EXPECT_EQ(turn(other, turnOf("one two"))["turnId"], 1);

    ASSERT_EQ(client.brain(other, "set_prefs", Json{{"aiEnabled", false}}).status, 200);
    EXPECT_EQ(turn(other, turnOf("Write the quarterly report draft")), (Json{{"source", "coach_off"}, {"say", ""}}));
}

TEST_F(CoachTurnsTest, StreamedTurnGrowsItsWordsBeforeDone)
{
    const auto response = client.brain(user, "assistant_turn", turnOf("the report"), true);
    ASSERT_EQ(response.status, 200);
    std::vector<Json> frames;
    size_t start = 0;
    for (size_t end = response.body.find("\n\n"); end != std::string::npos; end = response.body.find("\n\n", start)) {
        frames.push_back(Json::parse(response.body.substr(start + 6, end - start - 6)));
        start = end + 2;
    }
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.front()["t"], "thinking");
    EXPECT_EQ(frames[1]["t"], "say");
    EXPECT_EQ(frames.back()["t"], "done");
    EXPECT_EQ(frames.back()["ask"], "What result do you want from this?");
    EXPECT_EQ(frames[frames.size() - 2]["v"], frames.back()["say"]);
}

} // namespace
