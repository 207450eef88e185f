/*
 * Tests AssistantTurnRequest, which sends one assistant turn either as a plain request through the
 * fake HTTP transport or as an event stream through the fake stream source. The fakes and the
 * backend client share one test queue, so nothing completes until the queue runs. The request gets
 * a token provider that reads the token field, an empty context hook and a counter for the
 * proposal cue. Each completion is logged as an Outcome, and streamed say frames land in said.
 * AssistantTurnBody's key selection and session facts are checked as well.
 */
#include "coach/AssistantTurnRequest.h"

#include "FakeHttpStream.h"
#include "FakeHttpTransport.h"
#include "TestMainQueue.h"
#include "backend/SupabaseClient.h"

#include <gtest/gtest.h>

using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// One completion as handed to the callback: a parsed result, or a sentence to show instead.
struct Outcome {
    std::optional<AssistantTurnResult> result;
    std::optional<std::string> sentence;
};

class AssistantTurnRequestTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeHttpTransport http{queue};
    FakeHttpStream streams{queue};
    // Built on the fake transport, so plain requests collect in http.requests() where tests read
    // their bodies.
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{"http://127.0.0.1:9", "pk"}, http, queue, queue.clock());
    std::optional<std::string> token = "tok";
    int taps = 0;
    std::vector<std::string> said;
    std::vector<Outcome> outcomes;
    // The token provider hands over whatever token holds, so resetting token acts as signing out.
    // The second hook counts plays of the proposal cue.
    std::shared_ptr<AssistantTurnRequest> request = std::make_shared<AssistantTurnRequest>(*supa, streams, queue, queue.clock(),
        [this](auto give) { give(token); }, BrainStream::LatencySample{},
        AssistantTurnRequest::Hooks{[] { return AssistantTurnContext{}; }, [this] { ++taps; }});

    AssistantTurnRequest::Completion record()
    {
        return [this](std::optional<AssistantTurnResult> result, std::optional<std::string> sentence) {
            outcomes.push_back({std::move(result), std::move(sentence)});
        };
    }

    AssistantStreamSink sink()
    {
        AssistantStreamSink s;
        s.say = [this](const std::string& text) { said.push_back(text); };
        return s;
    }

    // Passing a sink makes the turn stream. The queue is run so that the stream exists before it
    // is returned.
    std::shared_ptr<FakeHttpStream::Stream> streamTurn()
    {
        request->send(json::array({{{"role", "user"}, {"text", "plan my day"}}}), sink(), record());
        queue.runUntilIdle();
        return streams.last();
    }
};

// Without a token, the completion is deferred to the queue rather than called inside send, and
// neither transport is touched.
TEST_F(AssistantTurnRequestTest, SignedOutSendsNothing)
{
    token.reset();
    request->send(json::array(), std::nullopt, record());
    EXPECT_TRUE(outcomes.empty()) << "never inside the call";
    queue.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].sentence, AssistantTurnRequest::kSignedOut);
    EXPECT_TRUE(http.requests().empty());
    EXPECT_TRUE(streams.streams().empty());
}

// A reply with a proposal plays the cue once, and the body names the assistant_turn action with
// free scope. An unparsable reply ends with kCouldNotShape and no cue.
TEST_F(AssistantTurnRequestTest, PlainTurnParsesAndPlaysTheCueForProposals)
{
    http.enqueue(200, R"({"say":"Here","proposal":{"title":"T","definitionOfDone":"D","minimumProgress":"M"}})");
    request->send(json::array(), std::nullopt, record());
    queue.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].result);
    EXPECT_EQ(outcomes[0].result->proposals.size(), 1u);
    EXPECT_EQ(taps, 1);
    const auto body = json::parse(http.lastRequest().body);
    EXPECT_EQ(body["action"], "assistant_turn");
    EXPECT_EQ(body["scope"], "free");

    http.enqueue(200, "not json");
    request->send(json::array(), std::nullopt, record());
    queue.runUntilIdle();
    EXPECT_EQ(outcomes.at(1).sentence, AssistantTurnRequest::kCouldNotShape);
    EXPECT_EQ(taps, 1);
}

// A say frame reaches the sink before completion. The done frame's say becomes the result, and no
// plain request is made.
TEST_F(AssistantTurnRequestTest, StreamedTurnSaysFirstThenCompletes)
{
    auto s = streamTurn();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->request.header("Accept"), "text/event-stream");
    streams.respond(s, 200);
    streams.feed(s, "data: {\"t\":\"say\",\"v\":\"Hi\"}\n\n");
    queue.runUntilIdle();
    EXPECT_EQ(said, std::vector<std::string>{"Hi"});
    EXPECT_TRUE(outcomes.empty());
    streams.feed(s, "data: {\"t\":\"done\",\"say\":\"Hi there\"}\n\n");
    streams.finish(s);
    queue.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result->say, "Hi there");
    EXPECT_FALSE(request->streaming());
    EXPECT_TRUE(http.requests().empty());
}

// A 502, an error frame, or a stream that ends with no frames each retries once as a plain
// request. The retry drops the stream key but keeps the same turns, and only its reply completes
// the turn.
TEST_F(AssistantTurnRequestTest, LostBeforeAnySayFallsBackOnce)
{
    struct Case {
        const char* name;
        int status;
        std::string chunk;
    };
    for (const auto& c : std::vector<Case>{{"502", 502, ""}, {"error frame", 200, "data: {\"t\":\"error\"}\n\n"}, {"early cut", 200, ""}}) {
        outcomes.clear();
        const auto before = http.requests().size();
        auto s = streamTurn();
        streams.respond(s, c.status);
        if (!c.chunk.empty()) streams.feed(s, c.chunk);
        streams.finish(s);
        queue.runUntilIdle();
        ASSERT_EQ(http.requests().size(), before + 1) << c.name;
        const auto sent = json::parse(http.lastRequest().body);
        EXPECT_FALSE(sent.contains("stream")) << c.name;
        EXPECT_EQ(sent["turns"][0]["text"], "plan my day") << c.name;
        http.completeLast(200, R"({"say":"Plain"})");
        queue.runUntilIdle();
        ASSERT_EQ(outcomes.size(), 1u) << c.name;
        EXPECT_EQ(outcomes[0].result->say, "Plain") << c.name;
    }
}

// Once a say has reached the sink, a cut stream does not retry and ends with kCouldNotShape
// instead.
TEST_F(AssistantTurnRequestTest, LostAfterASayEndsWithTheSentence)
{
    auto s = streamTurn();
    streams.respond(s, 200);
    streams.feed(s, "data: {\"t\":\"say\",\"v\":\"Hi\"}\n\n");
    streams.finish(s);
    queue.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].sentence, AssistantTurnRequest::kCouldNotShape);
    EXPECT_TRUE(http.requests().empty());
}

// Sending again while a stream is live cancels the older stream, which falls back to a plain
// request and still completes. The newer stream keeps streaming true, and the outcomes arrive in
// the order their replies finish.
TEST_F(AssistantTurnRequestTest, ASupersededTurnStillEndsAndTheNewerStaysLive)
{
    auto older = streamTurn();
    streams.respond(older, 200);
    queue.runUntilIdle();
    auto newer = streamTurn();
    EXPECT_TRUE(older->cancelled);
    ASSERT_EQ(http.requests().size(), 1u) << "the older turn fell back";
    EXPECT_TRUE(request->streaming()) << "the older turn's end leaves the newer reader";
    http.completeLast(200, R"({"say":"Older"})");
    streams.respond(newer, 200);
    streams.feed(newer, "data: {\"t\":\"done\",\"say\":\"Newer\"}\n\n");
    queue.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].result->say, "Older");
    EXPECT_EQ(outcomes[1].result->say, "Newer");
}

// With every switch off, the optional keys are absent, though sessionLive still appears when it is
// set. With the defaults, the done list is wrapped under sessionLive and 31 coach verbs are sent.
// Turning off workspaceLaunch drops both workspace keys and 6 verbs, leaving 25.
TEST(AssistantTurnBodyTest, KeysPerSwitchMix)
{
    const auto turns = json::array();
    AssistantTurnContext off;
    off.fullControl = false;
    off.dayDump = false;
    off.progressiveShaping = false;
    auto body = AssistantTurnBody::make(turns, off);
    for (const char* key : {"appFacts", "canExtend", "canMoveLoop", "coachVerbs", "workspaceSurface", "workspaces", "sessionLive", "dumpSurface",
             "capabilities"}) {
        EXPECT_FALSE(body.contains(key)) << key;
    }
    off.sessionLive = json{{"state", "running"}};
    EXPECT_EQ(AssistantTurnBody::make(turns, off)["sessionLive"], (json{{"state", "running"}}));

    AssistantTurnContext on;
    on.zelkorDid = json::array({{{"kind", "started"}}});
    on.workspaces = json::array({{{"id", "w"}}});
    body = AssistantTurnBody::make(turns, on);
    EXPECT_EQ(body["sessionLive"], (json{{"zelkorDid", on.zelkorDid}}));
    EXPECT_EQ(body["capabilities"], json::array({"shape.v2"}));
    EXPECT_EQ(body["coachVerbs"].size(), 31u);
    EXPECT_EQ(body["workspaces"], on.workspaces);
    EXPECT_TRUE(body["appFacts"].is_array());
    on.workspaceLaunch = false;
    body = AssistantTurnBody::make(turns, on);
    EXPECT_FALSE(body.contains("workspaceSurface"));
    EXPECT_FALSE(body.contains("workspaces"));
    EXPECT_EQ(body["coachVerbs"].size(), 25u);
}

// Less than a minute to the boundary sends no minutesAvailable, and 61 min 50 s floors to 61.
// Events map to startMs, endMs and allDay under dayContext.boundaries.
TEST(AssistantTurnBodyTest, MinutesAndBoundaries)
{
    AssistantTurnContext c;
    c.untilBoundary = 59s;
    EXPECT_FALSE(AssistantTurnBody::make(json::array(), c).contains("minutesAvailable"));
    c.untilBoundary = 61min + 50s;
    EXPECT_EQ(AssistantTurnBody::make(json::array(), c)["minutesAvailable"], 61);
    c.events = {{1.5, 2.5, true}};
    EXPECT_EQ(AssistantTurnBody::make(json::array(), c)["dayContext"]["boundaries"][0], (json{{"startMs", 1.5}, {"endMs", 2.5}, {"allDay", true}}));
}

TEST(AssistantTurnBodyTest, SessionFacts)
{
    AssistantSessionFacts f;
    f.state = "running";
    f.remainingMs = 90'000;
    f.committedLengthMs = 60'000;
    for (int i = 0; i < 12; ++i) f.workspaceOpen.push_back("app:" + std::to_string(i));
    for (int i = 0; i < 9; ++i) f.allowedSubjects.push_back("s" + std::to_string(i));
    f.workspaceLive = true;
    f.driftsThisSession = 1;
    const WallTime t{};
    f.pauses = {{t, t, std::string("lunch")}, {t, std::nullopt, std::string("call")}, {t, std::nullopt, std::string("later")}};
    auto live = AssistantTurnBody::sessionLive(f);
    EXPECT_EQ(live["remainingMin"], 2);
    EXPECT_EQ(live["elapsedMin"], 0);
    EXPECT_EQ(live["workspaceOpen"].size(), 8u);
    EXPECT_EQ(live["allowedSubjects"].size(), 6u);
    EXPECT_EQ(live["pauseReason"], "call");
    EXPECT_EQ(live["driftsThisSession"], 1);
    EXPECT_FALSE(live.contains("hiddenApps"));

    f.remainingMs = 89'999;
    f.committedLengthMs = 1'500'000;
    f.pauses = {{t, std::nullopt, std::string("")}};
    f.driftsThisSession = 0;
    live = AssistantTurnBody::sessionLive(f);
    EXPECT_EQ(live["remainingMin"], 1);
    EXPECT_EQ(live["elapsedMin"], 24);
    EXPECT_FALSE(live.contains("pauseReason"));
    EXPECT_FALSE(live.contains("driftsThisSession"));
}

} // namespace
