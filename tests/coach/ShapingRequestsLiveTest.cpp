/*
 * Runs ShapingRequests against a local development backend through the real Supabase client, HTTP
 * transport, main queue and clock, spinning the event loop until each callback has answered. One
 * test walks a day dump through its turn, shaping, commit, the three-result cap, fetch and another
 * user's access. The other test streams one shaping turn into a sink and checks the streamed words
 * against the final answer.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "SpinEventLoop.h"
#include "backend/SupabaseClient.h"
#include "coach/ShapingRequests.h"
#include "platform/LiveClock.h"
#include "platform/LiveHttpTransport.h"
#include "platform/LiveMainQueue.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// The day dump and the shaping turn on the program's own client against
// the local backend.
class ShapingRequestsLiveTest : public ::testing::Test {
protected:
    // Signs the user in before each test; the returned user carries the access token that
    // requestsFor hands on.
    void SetUp() override { user = client.signIn("shaping@example.com"); }

    // Each ShapingRequests gets hooks that record published dumps and count commits, and a token
    // provider that passes this user's access token straight to its callback.
    std::shared_ptr<ShapingRequests> requestsFor(const DevServerClient::User& who)
    {
        ShapingRequests::Hooks hooks;
        hooks.publishDump = [this](const DayDumpTurn& dump) { published.push_back(dump); };
        hooks.committed = [this] { ++committed; };
        return std::make_shared<ShapingRequests>(*supa, http, queue, clock, [token = who.accessToken](auto give) { give(token); },
            BrainStream::LatencySample{}, std::move(hooks));
    }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
    LiveMainQueue queue;
    LiveClock clock;
    LiveHttpTransport http;
    // Built from the server and from http, queue and clock, which are declared above and so
    // initialised first.
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{server.url(), server.publishableKey()}, http, queue, clock);
    std::vector<DayDumpTurn> published;
    int committed = 0;
};

TEST_F(ShapingRequestsLiveTest, ADumpWrittenShapedCommittedAndFetched)
{
    auto requests = requestsFor(user);
    std::optional<DayDumpTurn> dump;
    bool done = false;
    // Four lines become four items, the day opens with three slots, and the turn publishes the
    // dump once through the hook.
    requests->dayDumpTurn("Write the report\nFix the login bug\nPlan the offsite\nReply to Sam", [&](auto got, auto line) {
        dump = got;
        EXPECT_FALSE(line);
        done = true;
    });
    spinUntil([&] { return done; });
    ASSERT_TRUE(dump);
    ASSERT_EQ(dump->items.size(), 4u);
    EXPECT_EQ(dump->openSlots, 3);
    EXPECT_EQ(published.size(), 1u);

    std::optional<DayDumpPicks> picks;
    done = false;
    // Shaping the first two items yields two picks, the first titled from its item's text.
    requests->dayDumpShape({dump->items[0].id, dump->items[1].id}, [&](auto got, auto) {
        picks = got;
        done = true;
    });
    spinUntil([&] { return done; });
    ASSERT_TRUE(picks);
    ASSERT_EQ(picks->picks.size(), 2u);
    EXPECT_EQ(picks->picks[0].title(), "Write the report");

    std::vector<std::string> ids;
    done = false;
    // Each committed item gets the commitment id returned in the same position, and the commit
    // hook fires once.
    requests->dayDumpCommit(picks->picks, picks->itemIds, [&](auto got, auto newIds, auto line) {
        ASSERT_TRUE(got);
        EXPECT_EQ(got->items[0].commitmentId, newIds.at(0));
        EXPECT_FALSE(line);
        ids = newIds;
        done = true;
    });
    spinUntil([&] { return done; });
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(committed, 1);

    // One more fills the day; a fourth result is refused with the three-results line.
    done = false;
    // Committing a third item fills the day: 2 + 1 = 3 results. After that, both a fourth commit
    // and a further shape are refused with kThreeResults.
    requests->dayDumpCommit({picks->picks[0]}, {dump->items[2].id}, [&](auto, auto, auto) { done = true; });
    spinUntil([&] { return done; });
    std::optional<std::string> refusal;
    done = false;
    requests->dayDumpCommit({picks->picks[1]}, {dump->items[3].id}, [&](auto got, auto newIds, auto line) {
        EXPECT_FALSE(got);
        EXPECT_TRUE(newIds.empty());
        refusal = line;
        done = true;
    });
    spinUntil([&] { return done; });
    EXPECT_EQ(refusal, ShapingRequests::kThreeResults);
    done = false;
    requests->dayDumpShape({dump->items[3].id}, [&](auto got, auto line) {
        EXPECT_FALSE(got);
        refusal = line;
        done = true;
    });
    spinUntil([&] { return done; });
    EXPECT_EQ(refusal, ShapingRequests::kThreeResults);

    std::optional<DayDumpTurn> fetched;
    done = false;
    // A fetch shows no open slots, the third item committed and the fourth not.
    requests->dayDumpFetch([&](auto got) {
        fetched = got;
        done = true;
    });
    spinUntil([&] { return done; });
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->openSlots, 0);
    EXPECT_EQ(fetched->items[2].commitmentId.has_value(), true);
    EXPECT_EQ(fetched->items[3].commitmentId.has_value(), false);

    // Another user reaches none of it.
    const auto other = client.signIn("someone@example.com");
    auto theirs = requestsFor(other);
    // Starts as a value, so the nullopt found later proves the fetch callback ran and gave
    // nothing.
    std::optional<DayDumpTurn> theirDump = DayDumpTurn{};
    std::optional<std::string> theirLine;
    int answers = 0;
    theirs->dayDumpFetch([&](auto got) {
        theirDump = got;
        ++answers;
    });
    // The other user cannot read the first user's item, so the shape answers kCouldNotRead;
    // answers waits for both callbacks.
    theirs->dayDumpShape({dump->items[3].id}, [&](auto, auto line) {
        theirLine = line;
        ++answers;
    });
    spinUntil([&] { return answers == 2; });
    EXPECT_FALSE(theirDump);
    EXPECT_EQ(theirLine, ShapingRequests::kCouldNotRead);
}

TEST_F(ShapingRequestsLiveTest, AStreamedShapingTurn)
{
    auto requests = requestsFor(user);
    std::vector<std::string> said;
    AssistantStreamSink sink;
    sink.say = [&](const std::string& text) { said.push_back(text); };
    std::optional<ShapeTurnResult> result;
    bool done = false;
    // One user turn with the flag false streams into the sink; the result has two proposals and
    // three slots left, and the last word the sink was given equals the final say.
    requests->shape(json::array({{{"role", "user"}, {"text", "Write the report and send it to Sam"}}}), false, sink, [&](auto got, auto line) {
        result = got;
        EXPECT_FALSE(line);
        done = true;
    });
    spinUntil([&] { return done; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->proposals.size(), 2u);
    EXPECT_EQ(result->slotsLeft, 3);
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(said.back(), result->say);
}

} // namespace
