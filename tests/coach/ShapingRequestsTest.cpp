/*
 * Drives ShapingRequests through a fake HTTP transport and a fake stream on a test main queue,
 * with hooks that supply the context and first-session flag and that count published dumps,
 * commits and taps. Each test queues the replies first, makes its calls, then runs the queue so
 * replies pair with requests in order. The checks cover which fields each request body carries,
 * the line each failure or sign-out gives, how a commit reads its ids, when the tap hook fires,
 * and how a streamed shaping turn falls back, answers once or gives way to a newer one.
 */
#include "coach/ShapingRequests.h"

#include "FakeHttpStream.h"
#include "FakeHttpTransport.h"
#include "TestMainQueue.h"
#include "backend/SupabaseClient.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// A canned dump reply with a say, one picked item and two slots.
const char* const kDump = R"({"say":"Got it","items":[{"id":"i1","text":"Write the report","picked":true}],"slots":2})";

class ShapingRequestsTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeHttpTransport http{queue};
    FakeHttpStream streams{queue};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{"http://127.0.0.1:9", "pk"}, http, queue, queue.clock());
    // The token provider hands this optional on; resetting it plays a signed-out user.
    std::optional<std::string> token = "tok";
    ShapingRequests::Context context;
    bool firstSession = false;
    int taps = 0;
    int committed = 0;
    std::vector<DayDumpTurn> published;
    // The hooks are given in order: context, first-session flag, dump publisher, commit counter,
    // and a last hook that counts taps.
    std::shared_ptr<ShapingRequests> requests = std::make_shared<ShapingRequests>(*supa, streams, queue, queue.clock(),
        [this](auto give) { give(token); }, BrainStream::LatencySample{},
        ShapingRequests::Hooks{[this] { return context; }, [this] { return firstSession; },
            [this](const DayDumpTurn& dump) { published.push_back(dump); }, [this] { ++committed; }, [this] { ++taps; }});

    // Parses the body of the last request the fake transport saw.
    json lastBody() const { return json::parse(http.lastRequest().body); }
};

TEST_F(ShapingRequestsTest, BodiesCarryMinutesFocusAndTheFirstSessionByTheirRules)
{
    struct Case {
        std::optional<Seconds> untilBoundary;
        bool first;
        std::optional<int> minutes;
    };
    // 59 seconds to the boundary sends no minutes; 61 sends minutesAvailable 1 and the
    // first-session key; no boundary sends no minutes. firstSession appears only when the flag is
    // true.
    for (const auto& c : std::vector<Case>{{Seconds(59), false, std::nullopt}, {Seconds(61), true, 1}, {std::nullopt, false, std::nullopt}}) {
        context.untilBoundary = c.untilBoundary;
        context.focus = json{{"app", "Editor"}};
        firstSession = c.first;
        http.enqueue(200, R"({"picks":[]})");
        // The ids go out in the order given.
        requests->dayDumpShape({"i2", "i1"}, [](auto, auto) {});
        queue.runUntilIdle();
        const auto body = lastBody();
        EXPECT_EQ(body["action"], "day_dump_shape");
        EXPECT_EQ(body["ids"], (json{"i2", "i1"}));
        EXPECT_EQ(body["focus"]["app"], "Editor");
        EXPECT_EQ(body.contains("firstSession"), c.first);
        if (c.minutes) EXPECT_EQ(body["minutesAvailable"], *c.minutes);
        else EXPECT_FALSE(body.contains("minutesAvailable"));
    }

    context.progressiveShaping = false;
    http.enqueue(200, R"({"say":"Hm"})");
    // Without a sink the turn goes over plain HTTP; with progressive shaping off and the second
    // argument true, the body has scope one_result and no capabilities key.
    requests->shape(json::array({{{"role", "user"}, {"text", "report"}}}), true, std::nullopt, [](auto, auto) {});
    queue.runUntilIdle();
    EXPECT_EQ(lastBody()["scope"], "one_result");
    EXPECT_FALSE(lastBody().contains("capabilities"));
    EXPECT_EQ(lastBody()["turns"][0]["text"], "report");

    http.enqueue(200, kDump);
    // A dump turn sends the raw text and leaves out focus and firstSession.
    requests->dayDumpTurn("Write the report", [](auto, auto) {});
    queue.runUntilIdle();
    EXPECT_EQ(lastBody()["raw"], "Write the report");
    EXPECT_FALSE(lastBody().contains("focus"));
    EXPECT_FALSE(lastBody().contains("firstSession"));
}

TEST_F(ShapingRequestsTest, SignedOutLinesSendNothing)
{
    // While signed out, no request is sent and every callback waits for a later queue turn. Dump
    // turn and shape each get kSignedOut, commit gets kSignedOutCommit, shape gets
    // kSignedOutShape, and fetch gets nullopt.
    token.reset();
    std::vector<std::optional<std::string>> lines;
    bool fetched = false;
    requests->dayDumpTurn("x", [&](auto, auto line) { lines.push_back(line); });
    requests->dayDumpShape({"i1"}, [&](auto, auto line) { lines.push_back(line); });
    requests->dayDumpCommit({ShapedProposal(json{{"title", "T"}})}, {}, [&](auto, auto, auto line) { lines.push_back(line); });
    requests->shape(json::array(), false, std::nullopt, [&](auto, auto line) { lines.push_back(line); });
    requests->dayDumpFetch([&](auto dump) { fetched = !dump; });
    EXPECT_TRUE(lines.empty()) << "never inside the call";
    queue.runUntilIdle();
    EXPECT_EQ(lines, (std::vector<std::optional<std::string>>{ShapingRequests::kSignedOut, ShapingRequests::kSignedOut,
                         ShapingRequests::kSignedOutCommit, ShapingRequests::kSignedOutShape}));
    EXPECT_TRUE(fetched);
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(ShapingRequestsTest, DumpRepliesAndTheirFailures)
{
    std::vector<std::string> outcomes;
    const auto note = [&](const std::string& what) { outcomes.push_back(what); };

    // In order: a good dump gives its say; a null error with bare items reads as kCouldNotRead;
    // cap_reached gives kThreeResults for both shape and commit; a 500 gives kCouldNotRead; a
    // network error gives kCouldNotReach; a null record gives no dump.
    http.enqueue(200, kDump);
    requests->dayDumpTurn("x", [&](auto dump, auto line) { note(dump ? dump->say : *line); });
    http.enqueue(200, R"({"error":null,"items":[{"id":"i1","text":"t"}]})");
    requests->dayDumpTurn("x", [&](auto dump, auto line) { note(dump ? dump->say : *line); });
    http.enqueue(409, R"({"error":"cap_reached"})");
    requests->dayDumpShape({"i1"}, [&](auto picks, auto line) { note(picks ? "picks" : *line); });
    http.enqueue(500, "{}");
    requests->dayDumpShape({"i1"}, [&](auto picks, auto line) { note(picks ? "picks" : *line); });
    http.enqueue(409, R"({"error":"cap_reached"})");
    requests->dayDumpCommit({ShapedProposal(json{{"title", "T"}})}, {"i1"}, [&](auto, auto, auto line) { note(*line); });
    http.enqueue(FakeHttpTransport::networkError());
    requests->dayDumpCommit({ShapedProposal(json{{"title", "T"}})}, {"i1"}, [&](auto, auto, auto line) { note(*line); });
    http.enqueue(200, R"({"record":null,"slots":0})");
    requests->dayDumpFetch([&](auto dump) { note(dump ? "dump" : "no dump"); });
    queue.runUntilIdle();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"Got it", ShapingRequests::kCouldNotRead, ShapingRequests::kThreeResults,
                            ShapingRequests::kCouldNotRead, ShapingRequests::kThreeResults, ShapingRequests::kCouldNotReach, "no dump"}));
    // Only the successful turn publishes, and no failed commit counts.
    EXPECT_EQ(published.size(), 1u);
    EXPECT_EQ(committed, 0);
}

TEST_F(ShapingRequestsTest, CommitSendsTheRawPicksAndReadsTheTextIds)
{
    bool called = false;
    // An empty set of picks answers nullopt, no ids and no line, without sending a request.
    requests->dayDumpCommit({}, {"i1"}, [&](auto dump, auto ids, auto line) { called = !dump && ids.empty() && !line; });
    queue.runUntilIdle();
    EXPECT_TRUE(called);
    EXPECT_TRUE(http.requests().empty()) << "an empty commit sends nothing";

    ShapedProposal pick(json{{"title", "Write"}, {"definitionOfDone", "Sent"}, {"minimumProgress", "A line"}, {"custom", 1}});
    // The ids array mixes in a number; only the strings are kept, so the commit reads c1 and c2.
    http.enqueue(200, R"({"record":{"say":"","items":[{"id":"i1","text":"Write","commitmentId":"c1"}]},"slots":1,"ids":["c1",7,"c2"]})");
    std::vector<std::string> ids;
    requests->dayDumpCommit({pick}, {"i1"}, [&](auto dump, auto got, auto) {
        ids = got;
        EXPECT_EQ(dump->openSlots, 1);
    });
    queue.runUntilIdle();
    EXPECT_EQ(lastBody()["picks"][0]["custom"], 1) << "the wire dictionary as it stands";
    EXPECT_EQ(lastBody()["itemIds"], (json{"i1"}));
    EXPECT_EQ(ids, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(published.size(), 1u);
}

TEST_F(ShapingRequestsTest, PlainShapingPlaysTheCueOnlyForProposals)
{
    std::vector<std::optional<ShapeTurnResult>> results;
    // A proposal marks the result done, an ask carries its question and options, and an error
    // gives nullopt; only the proposal fires the tap hook.
    http.enqueue(200, R"({"say":"Here","proposal":{"title":"T","definitionOfDone":"D","minimumProgress":"M"}})");
    http.enqueue(200, R"({"ask":"Which?","options":["a"]})");
    http.enqueue(200, R"({"error":"x"})");
    for (int i = 0; i < 3; ++i) requests->shape(json::array(), false, std::nullopt, [&](auto result, auto) { results.push_back(result); });
    queue.runUntilIdle();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0]->done);
    EXPECT_EQ(results[1]->ask, "Which?");
    EXPECT_FALSE(results[2]);
    EXPECT_EQ(taps, 1);
}

TEST_F(ShapingRequestsTest, AStreamLostBeforeWordsFallsBackOnceAndAnswersOnce)
{
    std::vector<std::string> thoughts;
    std::vector<std::optional<std::string>> lines;
    int answers = 0;
    AssistantStreamSink sink;
    sink.thinking = [&](const std::string& text) { thoughts.push_back(text); };
    // With a sink the turn streams, and its body carries action shape_turn.
    requests->shape(json::array({{{"role", "user"}, {"text", "the report"}}}), false, sink, [&](auto result, auto line) {
        ++answers;
        lines.push_back(line);
        EXPECT_TRUE(result);
    });
    queue.runUntilIdle();
    auto s = streams.last();
    ASSERT_TRUE(s);
    // shaping() is true while the stream is open and false once it has ended.
    EXPECT_TRUE(requests->shaping());
    EXPECT_EQ(json::parse(s->request.body)["action"], "shape_turn");
    streams.respond(s, 200);
    streams.feed(s, "data: {\"t\":\"thinking\",\"v\":\"Reading\"}\n\n");
    streams.finish(s);
    queue.runUntilIdle();
    EXPECT_EQ(thoughts, std::vector<std::string>{"Reading"});
    EXPECT_FALSE(requests->shaping());
    // The stream ended with only thinking and no said words, so it falls back to one plain HTTP
    // request, and the callback answers once.
    ASSERT_EQ(http.requests().size(), 1u) << "thinking is not words said";
    http.completeLast(200, R"({"say":"Plain"})");
    queue.runUntilIdle();
    EXPECT_EQ(answers, 1);

    // Two done frames still answer once.
    requests->shape(json::array(), false, sink, [&](auto, auto) { ++answers; });
    queue.runUntilIdle();
    s = streams.last();
    streams.respond(s, 200);
    // Two done frames in one stream still answer once.
    streams.feed(s, "data: {\"t\":\"done\",\"say\":\"One\"}\n\ndata: {\"t\":\"done\",\"say\":\"Two\"}\n\n");
    streams.finish(s);
    queue.runUntilIdle();
    EXPECT_EQ(answers, 2);
}

TEST_F(ShapingRequestsTest, ASupersededShapingTurnStillEnds)
{
    std::vector<std::string> says;
    AssistantStreamSink sink;
    sink.say = [](const std::string&) {};
    requests->shape(json::array(), false, sink, [&](auto result, auto line) { says.push_back(result ? result->say : *line); });
    queue.runUntilIdle();
    auto older = streams.last();
    streams.respond(older, 200);
    streams.feed(older, "data: {\"t\":\"say\",\"v\":\"Half\"}\n\n");
    queue.runUntilIdle();
    // A new turn cancels the older stream after it had said "Half". The older callback ends with
    // kCouldNotShape, while shaping() stays true for the newer reader.
    requests->shape(json::array(), false, sink, [&](auto result, auto line) { says.push_back(result ? result->say : *line); });
    queue.runUntilIdle();
    auto newer = streams.last();
    EXPECT_TRUE(older->cancelled);
    EXPECT_TRUE(requests->shaping()) << "the older end leaves the newer reader";
    streams.respond(newer, 200);
    streams.feed(newer, "data: {\"t\":\"done\",\"say\":\"Newer\"}\n\n");
    queue.runUntilIdle();
    EXPECT_EQ(says, (std::vector<std::string>{ShapingRequests::kCouldNotShape, "Newer"}));
}

} // namespace
