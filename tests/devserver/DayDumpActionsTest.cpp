/*
 * Tests the day dump flow on the dev server. "day_dump_turn" turns raw text into items and ticks
 * some, "day_dump_shape" turns chosen item ids into proposals, "day_dump_commit" creates
 * commitments from them under the day's cap, and "get_day_dump" reads the record back.
 * "shape_turn" is tested for asking, proposing and its fallback. The fixture's ok helper expects
 * 200 and returns the parsed reply. Tests that expect a refusal call client.brain directly to read
 * the status. Item ids from one call feed the next, so positions in the item list matter between
 * calls.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "RealtimeTestClient.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// One stand-in proposal, complete enough to be committed.
Json pick(const std::string& title)
{
    // The title is repeated into definitionOfDone, so each pick has its own done-when text.
    return Json{{"title", title}, {"definitionOfDone", "Done: " + title}, {"minimumProgress", "A start"}};
}

class DayDumpActionsTest : public ::testing::Test {
protected:
    void SetUp() override { user = client.signIn("dump@example.com"); }

    Json ok(const DevServerClient::User& who, const std::string& action, const Json& body = Json::object())
    {
        const auto response = client.brain(who, action, body);
        EXPECT_EQ(response.status, 200) << action << " " << response.body;
        return DevServerClient::json(response);
    }

    // Collects the item ids in list order, so out[i] is the id of items[i].
    static std::vector<std::string> idsOf(const Json& items)
    {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item["id"]);
        return out;
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
};

TEST_F(DayDumpActionsTest, WrittenTextBecomesItemsAndTheFirstScreenItemsAreTicked)
{
    // Five entries come from mixed bullets ("-", "*", "1.", "•"), a ";" that splits one line in
    // two, and a blank line. The last entry repeats the first in different case and is merged,
    // which leaves four items.
    const auto dump = ok(user, "day_dump_turn", Json{{"raw", "- Write the report\n* buy milk; 1. Fix the login bug\n\n• Plan the offsite\nwrite THE report"}});
    ASSERT_EQ(dump["items"].size(), 4u) << dump;
    // Three slots are open while nothing is committed today.
    EXPECT_EQ(dump["slots"], 3);
    EXPECT_EQ(dump["items"][0]["text"], "Write the report");
    EXPECT_EQ(dump["items"][1]["where"], "away");
    // "buy milk" is tagged away and left unticked; the other three items are ticked.
    EXPECT_EQ(dump["items"][1]["picked"], false) << "errands are not put forward";
    EXPECT_EQ(dump["items"][0]["picked"], true);
    EXPECT_EQ(dump["items"][2]["picked"], true);
    EXPECT_EQ(dump["items"][3]["picked"], true);

    // A second turn adds only what is new and leaves the ticks alone.
    const auto again = ok(user, "day_dump_turn", Json{{"raw", "Plan the offsite\nReply to Sam"}});
    // "Plan the offsite" is already listed, so only the new line is appended, unticked, and the
    // earlier ticks are unchanged.
    ASSERT_EQ(again["items"].size(), 5u);
    EXPECT_EQ(again["items"][4]["picked"], false);
    EXPECT_EQ(ok(user, "get_day_dump")["record"]["items"], again["items"]);

    // Text made only of separators and bullets gives no items, so 422. A non-string raw gives 400,
    // and 20,001 characters gives 400.
    EXPECT_EQ(client.brain(user, "day_dump_turn", Json{{"raw", " \n ; - "}}).status, 422);
    EXPECT_EQ(client.brain(user, "day_dump_turn", Json{{"raw", 7}}).status, 400);
    EXPECT_EQ(client.brain(user, "day_dump_turn", Json{{"raw", std::string(20001, 'x')}}).status, 400);
}

TEST_F(DayDumpActionsTest, MinutesAvailableBoundTheTicks)
{
    // With 30 minutes available, only the first of three items is ticked.
    const auto dump = ok(user, "day_dump_turn", Json{{"raw", "One thing\nAnother thing\nA third"}, {"minutesAvailable", 30}});
    EXPECT_EQ(dump["items"][0]["picked"], true);
    EXPECT_EQ(dump["items"][1]["picked"], false);
}

TEST_F(DayDumpActionsTest, ShapedCommittedAndFetchedUnderTheCap)
{
    RealtimeTestClient socket(server.realtimeUrl());
    ASSERT_TRUE(socket.waitOpen());
    ASSERT_TRUE(socket.join("realtime:zelkor:" + user.id + ":commitments-day_dumps-remote_actions-sessions", user.accessToken, user.id));

    const auto dump = ok(user, "day_dump_turn", Json{{"raw", "Write the report\nFix the login bug\nPlan the offsite\nReply to Sam"}});
    const auto ids = idsOf(dump["items"]);
    EXPECT_TRUE(socket.waitFor([](const Json& f) { return f.value("event", "") == "postgres_changes" && f["payload"]["data"].value("table", "") == "day_dumps"; }));

    // The ids are asked for out of list order, and picks and itemIds come back in that same order.
    const auto shaped = ok(user, "day_dump_shape", Json{{"ids", {ids[2], ids[0]}}});
    ASSERT_EQ(shaped["picks"].size(), 2u);
    EXPECT_EQ(shaped["picks"][0]["title"], "Plan the offsite");
    EXPECT_EQ(shaped["itemIds"], (Json{ids[2], ids[0]}));

    // Committing two picks leaves one slot. Each item is linked by position to the commitment made
    // from its pick.
    const auto committed = ok(user, "day_dump_commit", Json{{"picks", shaped["picks"]}, {"itemIds", shaped["itemIds"]}});
    ASSERT_EQ(committed["ids"].size(), 2u);
    EXPECT_EQ(committed["slots"], 1);
    EXPECT_EQ(committed["record"]["items"][2]["commitmentId"], committed["ids"][0]);
    EXPECT_EQ(committed["record"]["items"][0]["commitmentId"], committed["ids"][1]);

    // Two results left over one open slot: refused whole.
    const auto full = client.brain(user, "day_dump_commit", Json{{"picks", {pick("A"), pick("B")}}, {"itemIds", {ids[1], ids[3]}}});
    EXPECT_EQ(full.status, 409);
    EXPECT_NE(full.body.find("cap_reached"), std::string::npos);
    ok(user, "day_dump_commit", Json{{"picks", {pick("Fix the login bug")}}, {"itemIds", {ids[1]}}});
    // With no slots left, both shaping and a commit without itemIds are refused with 409.
    EXPECT_EQ(client.brain(user, "day_dump_shape", Json{{"ids", {ids[3]}}}).status, 409);
    EXPECT_EQ(client.brain(user, "day_dump_commit", Json{{"picks", {pick("A fourth")}}}).status, 409);

    const auto fetched = ok(user, "get_day_dump");
    EXPECT_EQ(fetched["slots"], 0);
    // The item at index 1, committed on its own above, is now linked to a commitment.
    EXPECT_EQ(fetched["record"]["items"][1]["commitmentId"].is_string(), true);
}

TEST_F(DayDumpActionsTest, AnotherUserReachesNoneOfIt)
{
    const auto dump = ok(user, "day_dump_turn", Json{{"raw", "Write the report"}});
    const std::string itemId = dump["items"][0]["id"];
    const auto other = client.signIn("other@example.com");

    // The other user sees no record and a full three slots.
    EXPECT_EQ(ok(other, "get_day_dump"), (Json{{"record", nullptr}, {"slots", 3}}));
    // The first user's item id means nothing to the other user. Shaping with it gives 400, like
    // the unknown id in BadRequests, and committing with it gives 404.
    EXPECT_EQ(client.brain(other, "day_dump_shape", Json{{"ids", {itemId}}}).status, 400);
    EXPECT_EQ(client.brain(other, "day_dump_commit", Json{{"picks", {pick("Theirs")}}, {"itemIds", {itemId}}}).status, 404);
    ok(other, "day_dump_turn", Json{{"raw", "Something of mine"}});
    // The other user's dump is separate, so the first user's dump still holds one item.
    EXPECT_EQ(ok(user, "get_day_dump")["record"]["items"].size(), 1u);
}

TEST_F(DayDumpActionsTest, BadRequests)
{
    // Each case carries its action inside the body, and the loop removes it before sending. The
    // cases are: ids not a list, empty, or unknown; picks empty, or a plain string; four picks; a
    // numeric itemId; and a pick without its done-when fields.
    const Json cases[] = {
        {{"action", "day_dump_shape"}, {"ids", "not a list"}},
        {{"action", "day_dump_shape"}, {"ids", Json::array()}},
        {{"action", "day_dump_shape"}, {"ids", {"nobody's"}}},
        {{"action", "day_dump_commit"}, {"picks", Json::array()}},
        {{"action", "day_dump_commit"}, {"picks", {"text"}}},
        {{"action", "day_dump_commit"}, {"picks", {pick("a"), pick("b"), pick("c"), pick("d")}}},
        {{"action", "day_dump_commit"}, {"picks", {pick("a")}}, {"itemIds", {1}}},
        {{"action", "day_dump_commit"}, {"picks", {{{"title", "no done-when"}}}}},
    };
    // body is taken by value, so erasing "action" leaves the array untouched.
    for (auto body : cases) {
        const std::string action = body["action"];
        body.erase("action");
        const auto response = client.brain(user, action, body);
        EXPECT_EQ(response.status, 400) << body << " " << response.body;
    }
}

TEST_F(DayDumpActionsTest, ShapeTurnAsksThenProposes)
{
    const auto turn = [&](Json turns, const std::string& scope = "free") {
        return ok(user, "shape_turn", Json{{"turns", std::move(turns)}, {"scope", scope}});
    };
    const auto ask = turn({{{"role", "user"}, {"text", "the report"}}});
    EXPECT_EQ(ask["ask"], "What result do you want from this?");
    // After the first ask, one question is left, no slots are used and the cap is not reached.
    EXPECT_EQ(ask["questionsLeft"], 1);
    EXPECT_EQ(ask["slotsLeft"], 3);
    EXPECT_EQ(ask["capReached"], false);

    const auto twice = turn({{{"role", "user"}, {"text", "report"}}, {{"role", "coach"}, {"text", "?"}}, {{"role", "user"}, {"text", "report"}},
        {{"role", "coach"}, {"text", "?"}}, {{"role", "user"}, {"text", "the report"}}});
    // The history already holds two coach questions, so none are left. The last user text becomes
    // the proposal title.
    EXPECT_FALSE(twice.contains("ask")) << "no questions left";
    EXPECT_EQ(twice["proposal"]["title"], "the report");

    const auto plan = turn({{{"role", "user"}, {"text", "Write the report and send it to Sam"}}});
    // In "free" scope, "and" splits the text into a plan of two. "one_result" scope keeps it as a
    // single proposal.
    ASSERT_EQ(plan["plan"].size(), 2u);
    EXPECT_EQ(plan["plan"][1]["title"], "send it to Sam");
    const auto one = turn({{{"role", "user"}, {"text", "Write the report and send it to Sam"}}}, "one_result");
    EXPECT_EQ(one["proposal"]["title"], "Write the report and send it to Sam");

    EXPECT_EQ(client.brain(user, "shape_turn", Json{{"turns", "x"}, {"scope", "free"}}).status, 400);
    // A non-array turns value and an unknown scope are each refused with 400.
    EXPECT_EQ(client.brain(user, "shape_turn", Json{{"turns", Json::array()}, {"scope", "all"}}).status, 400);

    const auto streamed = client.brain(user, "shape_turn", Json{{"turns", {{{"role", "user"}, {"text", "Write the report today"}}}}, {"scope", "free"}}, true);
    ASSERT_EQ(streamed.status, 200);
    // The streamed check only looks for a say frame and a done frame somewhere in the body.
    EXPECT_NE(streamed.body.find("\"t\":\"say\""), std::string::npos);
    EXPECT_NE(streamed.body.find("\"t\":\"done\""), std::string::npos);
}

// Positions bind: one item id per pick, in the order asked, and each pick
// made from its own item.
TEST_F(DayDumpActionsTest, ShapeGivesOneItemIdPerPickInOrder)
{
    const auto dump = ok(user, "day_dump_turn", Json{{"raw", "Write the report\nFix the login bug\nPlan the offsite"}});
    const auto ids = idsOf(dump["items"]);
    const auto shaped = ok(user, "day_dump_shape", Json{{"ids", {ids[1], ids[2], ids[0]}}});
    ASSERT_EQ(shaped["picks"].size(), 3u);
    EXPECT_EQ(shaped["itemIds"], (Json{ids[1], ids[2], ids[0]}));
    EXPECT_EQ(shaped["picks"][0]["title"], "Fix the login bug");
    EXPECT_EQ(shaped["picks"][2]["title"], "Write the report");

    const auto committed = ok(user, "day_dump_commit", Json{{"picks", shaped["picks"]}, {"itemIds", shaped["itemIds"]}});
    ASSERT_EQ(committed["ids"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& items = committed["record"]["items"];
        // Items are found by id because the record keeps dump order, not the order the picks were
        // committed in.
        const auto item = std::find_if(items.begin(), items.end(), [&](const Json& it) { return it["id"] == shaped["itemIds"][i]; });
        ASSERT_NE(item, items.end());
        EXPECT_EQ((*item)["commitmentId"], committed["ids"][i]) << i;
    }
}

TEST_F(DayDumpActionsTest, ShapeTurnIsTheFallbackWithTheAiSwitchOff)
{
    const Json turn{{"turns", {{{"role", "user"}, {"text", "tidy the garage and call the bank"}}}}, {"scope", "free"}};
    const auto coached = ok(user, "shape_turn", turn);
    // A coached reply has no source key. After aiEnabled is switched off, the reply is marked
    // "fallback" but still splits into two.
    EXPECT_FALSE(coached.contains("source"));
    ok(user, "set_prefs", Json{{"aiEnabled", false}});
    const auto fallback = ok(user, "shape_turn", turn);
    EXPECT_EQ(fallback["source"], "fallback");
    EXPECT_EQ(fallback["plan"].size(), 2u) << "the same rules answer";
    const auto other = client.signIn("other@example.com");
    // The switch belongs to one account, so the other user's reply still has no source.
    EXPECT_FALSE(ok(other, "shape_turn", turn).contains("source")) << "one account's switch only";
}

} // namespace
