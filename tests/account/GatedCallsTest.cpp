/*
 * Exercises the calls that need a signed-in token, using the fixture's fake HTTP transport and its
 * manually driven queue. When signed out, each loader answers once with an empty result and sends
 * no request. The commitments loader answers inside its own call, and the other loaders answer on
 * a later queue turn. When signed in, the brain call hands back only a JSON object. The ledger
 * sends its sessions read and then its commitments reads in sequence. Calls parked behind one
 * token refresh go out afterwards with the new token, in the order they were made.
 */
#include "AccountFixture.h"
#include "platform/PercentEncoding.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

class GatedCallsTest : public AccountFixture {};

TEST_F(GatedCallsTest, SignedOutEveryLoaderAnswersOnceWithNothing)
{
    std::vector<std::string> answers;
    calls->loadCommitmentsData([&](auto rows) { answers.push_back(rows ? "commitments" : "no commitments"); });
    EXPECT_EQ(answers.size(), 1u) << "the commitments answer at once";
    calls->callBrainJSON("get_weekly", json::object(), [&](auto reply) { answers.push_back(reply ? "reply" : "no reply"); });
    calls->loadInsightsReads([&](std::optional<GatedCalls::InsightsReads> reads) { answers.push_back(reads ? "insights" : "no insights"); });
    calls->loadLedgerReads([&](std::optional<GatedCalls::LedgerReads> reads) { answers.push_back(reads ? "ledger" : "no ledger"); });
    // The count is still one here, so the brain, insights and ledger loaders posted their empty
    // answers instead of calling back inline.
    EXPECT_EQ(answers.size(), 1u) << "the others never inside the call";
    // Draining the queue delivers the posted answers in the order the calls were made.
    queue.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<std::string>{"no commitments", "no reply", "no insights", "no ledger"}));
    // Signed out, none of the loaders reaches the transport.
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(GatedCallsTest, BrainJsonAnswersOnlyAnObject)
{
    signInAs("u1");
    std::vector<std::optional<json>> replies;
    // The bodies are an object, an array, a bare string and unparseable text, and only the object
    // becomes a reply.
    for (const char* body : {R"({"weeks":[]})", "[1,2]", "\"text\"", "not json"}) {
        // The brain route is replaced before each call, so each call sees the next body.
        routeBrain("get_weekly", 200, body);
        calls->callBrainJSON("get_weekly", {{"weeks", 2}}, [&](auto reply) { replies.push_back(reply); });
        queue.runUntilIdle();
    }
    // A 500 status with an object body still gives no reply, so the status is checked as well as
    // the shape.
    route("POST", "/functions/v1/brain", 500, "{}");
    calls->callBrainJSON("get_weekly", json::object(), [&](auto reply) { replies.push_back(reply); });
    queue.runUntilIdle();
    EXPECT_EQ(replies, (std::vector<std::optional<json>>{json{{"weeks", json::array()}}, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(bodyOf(sentTo("/functions/v1/brain").back())["action"], "get_weekly");
    // Index 1 is the second looped call, whose params object contained "weeks". The entry shows up
    // beside "action" at the top level of the body, not nested.
    EXPECT_EQ(bodyOf(sentTo("/functions/v1/brain")[1])["weeks"], 2) << "the extra entries ride on the envelope";
}

TEST_F(GatedCallsTest, TheLedgerReadsOneAfterAnotherOverItsWindow)
{
    signInAs("u1");
    // Counting the requests made by the sign-in first lets only the ledger's own requests be
    // inspected.
    const auto before = http.requests().size();
    route("GET", "/rest/v1/sessions", 200, R"([{"id":"s1","state":"done","commitment_id":"c1"},{"id":"s2","state":"done","commitment_id":"c1"}])");
    route("GET", "/rest/v1/commitments", 200, R"([{"id":"c1","title":"Essay"}])");
    std::optional<GatedCalls::LedgerReads> reads;
    calls->loadLedgerReads([&](std::optional<GatedCalls::LedgerReads> r) { reads = std::move(r); });
    queue.runUntilIdle();
    ASSERT_TRUE(reads);
    EXPECT_EQ(reads->history.size(), 2u);
    ASSERT_TRUE(reads->titles);
    EXPECT_EQ(reads->titles->at("c1"), "Essay");
    std::vector<std::string> paths;
    // Query strings are cut off so only the endpoints are compared: one sessions read followed by
    // three commitments reads.
    for (auto i = before; i < http.requests().size(); ++i) paths.push_back(pathOf(http.requests()[i]).substr(0, pathOf(http.requests()[i]).find('?')));
    EXPECT_EQ(paths, (std::vector<std::string>{"/rest/v1/sessions", "/rest/v1/commitments", "/rest/v1/commitments", "/rest/v1/commitments"}));
    // The sessions query is percent-encoded, so it is decoded before searching for the full
    // timestamp. The last commitments request only needs to contain the date.
    const std::string sessions = PercentEncoding::decode(pathOf(http.requests()[before])).value_or("");
    EXPECT_NE(sessions.find("2025-12-18T09:00:00Z"), std::string::npos) << sessions;
    EXPECT_NE(pathOf(http.requests().back()).find("2025-12-18"), std::string::npos);
}

TEST_F(GatedCallsTest, CallsWaitingForOneRefreshEachSendWithTheNewTokenInOrder)
{
    signInAs("u1");
    // Thirty seconds left is under the handout limit, so the first call starts a refresh and every
    // call waits behind it.
    gate->install(sessionFor("u1", 30, "old"));
    const auto before = http.requests().size();
    calls->callBrainJSON("get_weekly", json::object(), [](auto) {});
    calls->loadCommitmentsData([](auto) {});
    calls->callBrainJSON("get_monthly", json::object(), [](auto) {});
    // Only the refresh has been sent so far; the three calls are parked.
    ASSERT_EQ(http.requests().size(), before + 1);
    EXPECT_TRUE(isRefresh(http.lastRequest()));
    // completeNext answers the oldest pending request, which is the refresh.
    http.completeNext(200, AuthReplies::token("u1", "new", "r2"));
    queue.runUntilIdle();
    std::vector<std::string> sent;
    // Starting after the refresh checks only the calls that were released by it.
    for (auto i = before + 1; i < http.requests().size(); ++i) {
        const auto& request = http.requests()[i];
        EXPECT_EQ(request.header("Authorization"), "Bearer new");
        sent.push_back(pathOf(request) == "/functions/v1/brain" ? bodyOf(request)["action"].get<std::string>() : "commitments");
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"get_weekly", "commitments", "get_monthly"}));
}

} // namespace
