/*
 * Tests the brain's event stream at two levels. BrainFrames cuts raw chunks into frames and turns
 * each data line's JSON into a say, thinking, ask, options, unavailable or done event. BrainStream
 * runs a request through a fake transport, posts events to a handler through the test main queue,
 * enforces idle and total time-outs, and reports each turn to a latency callback. The fixture
 * wires that callback into a Latency store backed by a temporary file, so tests can read the
 * recorded samples back. A last test checks that BrainCoachStream's opener maps the same events
 * onto CoachStream events.
 */
#include "coach/BrainStream.h"

#include "coach/BrainCoachStream.h"
#include "FakeHttpStream.h"
#include "InlineSerialQueue.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "store/Latency.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using EventKind = BrainStreamEvent::Kind;

// Lets gtest print an event as kind number, text and option count when a comparison fails.
static void PrintTo(const BrainStreamEvent& event, std::ostream* out)
{
    *out << int(event.kind) << ":" << event.text << "[" << event.options.size() << "]";
}

namespace {

BrainStreamEvent say(std::string text) { return {EventKind::say, std::move(text), {}}; }
BrainStreamEvent unavailable(std::string reason) { return {EventKind::unavailable, std::move(reason), {}}; }

// Feeds all chunks to one BrainFrames in order, so state carried between append calls, such as a
// partial frame or a split separator, is exercised.
std::vector<BrainStreamEvent> framesOf(const std::vector<std::string>& chunks)
{
    BrainFrames frames;
    std::vector<BrainStreamEvent> events;
    for (const auto& chunk : chunks) {
        for (auto& event : frames.append(chunk)) events.push_back(std::move(event));
    }
    return events;
}

TEST(BrainFramesTest, FramingCases)
{
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<BrainStreamEvent> events;
    };
    // Only LF LF ends a frame. A frame starting with an event-name line yields nothing. Unknown
    // kinds, bad or non-object JSON, wrong value types, non-string options and invalid UTF-8 are
    // all dropped silently. An error frame becomes unavailable with its v, or "stream_error" when
    // v is missing. A done frame keeps the whole object minus t as compact JSON text.
    const std::vector<Case> cases = {
        {"one frame over three chunks", {"data: {\"t\":\"sa", "y\",\"v\":\"Hel", "lo\"}\n\n"}, {say("Hello")}},
        {"two frames in one chunk", {"data: {\"t\":\"say\",\"v\":\"a\"}\n\ndata: {\"t\":\"thinking\",\"v\":\"b\"}\n\n"},
            {say("a"), {EventKind::thinking, "b", {}}}},
        {"separator split between chunks", {"data: {\"t\":\"ask\",\"v\":\"Why?\"}\n", "\n"}, {{EventKind::ask, "Why?", {}}}},
        {"CRLF pairs do not end a frame", {"data: {\"t\":\"say\",\"v\":\"a\"}\r\n\r\n"}, {}},
        {"CRLF frame ends at a later LF LF", {"data: {\"t\":\"say\",\"v\":\"a\"}\r\n\r\n", "\n\n"}, {say("a")}},
        {"event-name line first", {"event: say\ndata: {\"t\":\"say\",\"v\":\"a\"}\n\n"}, {}},
        {"comment and empty frames", {": keep-alive\n\n\n\ndata: {\"t\":\"say\",\"v\":\"a\"}\n\n"}, {say("a")}},
        {"options holding a number", {"data: {\"t\":\"options\",\"v\":[\"a\",2]}\n\n"}, {}},
        {"empty options", {"data: {\"t\":\"options\",\"v\":[]}\n\n"}, {{EventKind::options, "", {}}}},
        {"say without text", {"data: {\"t\":\"say\",\"v\":3}\n\n"}, {}},
        {"unknown kind and bad JSON", {"data: {\"t\":\"SAY\",\"v\":\"a\"}\n\ndata: {oops\n\ndata: [1]\n\n"}, {}},
        {"not UTF-8", {"data: {\"t\":\"say\",\"v\":\"\xff\"}\n\n"}, {}},
        {"error without v", {"data: {\"t\":\"error\"}\n\n"}, {unavailable("stream_error")}},
        {"error with v", {"data:{\"t\":\"error\",\"v\":\"overloaded\"}\n\n"}, {unavailable("overloaded")}},
        {"done keeps the reply without t", {"data: {\"t\":\"done\",\"say\":\"Hi\",\"intents\":[]}\n\n"},
            {{EventKind::done, R"({"intents":[],"say":"Hi"})", {}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(framesOf(c.chunks), c.events) << c.name;
}

class BrainStreamTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeHttpStream http{queue};
    InlineSerialQueue serial;
    TempFolder folder;
    // The serial queue runs work inline, so the tests read the latency file back without draining
    // another queue.
    Latency latency{serial, queue.clock(), folder / "latency.json"};
    std::vector<BrainStreamEvent> events;
    // The first callback forwards each turn's start time, success and first-byte time to the
    // latency store under "stream". The second collects events in arrival order.
    BrainStream stream{http, queue, queue.clock(),
        [this](MonoTime startedAt, bool ok, std::optional<MonoTime> firstByteAt) { latency.record("stream", startedAt, ok, firstByteAt); },
        [this](const BrainStreamEvent& event) { events.push_back(event); }};

    // Starts a turn and returns the fake transport's stream, so a test can drive its status, bytes
    // and end.
    std::shared_ptr<FakeHttpStream::Stream> begin()
    {
        stream.start(HttpRequest{"POST", "http://127.0.0.1/functions/v1/brain", {}, "{}"});
        return http.last();
    }

    nlohmann::json samples() const
    {
        std::ifstream in(folder / "latency.json");
        // Parses without exceptions, so a missing or broken file gives a discarded value rather
        // than a throw.
        return nlohmann::json::parse(in, nullptr, false);
    }
};

TEST_F(BrainStreamTest, EventsReachTheHandlerThroughTheQueueInOrder)
{
    auto s = begin();
    http.respond(s, 200);
    http.feed(s, "data: {\"t\":\"say\",\"v\":\"a\"}\n\ndata: {\"t\":\"say\",\"v\":\"ab\"}\n\n");
    // Events reach the handler only when the queue runs, hence the drain before checking.
    queue.runUntilIdle();
    EXPECT_EQ(events, (std::vector{say("a"), say("ab")}));
}

TEST_F(BrainStreamTest, ATurnCompletesOnce)
{
    auto s = begin();
    http.respond(s, 200);
    // After the first done frame the turn is over. The later error, say and second done are
    // ignored, and so is the clean finish.
    http.feed(s, "data: {\"t\":\"done\",\"say\":\"x\"}\n\ndata: {\"t\":\"error\"}\n\ndata: {\"t\":\"say\",\"v\":\"late\"}\n\n"
                 "data: {\"t\":\"done\"}\n\n");
    http.finish(s);
    queue.runUntilIdle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::done);

    events.clear();
    // This stream has an empty latency callback and shows the same rule for an error frame: it
    // ends the turn, so the following done is dropped.
    BrainStream second{http, queue, queue.clock(), {}, [this](const BrainStreamEvent& event) { events.push_back(event); }};
    second.start(HttpRequest{});
    http.respond(http.last(), 200);
    http.feed(http.last(), "data: {\"t\":\"error\",\"v\":\"boom\"}\n\ndata: {\"t\":\"done\"}\n\n");
    http.finish(http.last());
    queue.runUntilIdle();
    EXPECT_EQ(events, std::vector{unavailable("boom")});
}

TEST_F(BrainStreamTest, RefusedStatusEndsUnavailableWithoutOk)
{
    auto s = begin();
    // A 401 ends the turn as unavailable "http_401" before any bytes are read. It also cancels the
    // transport and records a failed sample.
    http.respond(s, 401);
    http.feed(s, "data: {\"t\":\"say\",\"v\":\"a\"}\n\n");
    queue.runUntilIdle();
    EXPECT_EQ(events, std::vector{unavailable("http_401")});
    EXPECT_TRUE(s->cancelled);
    const auto log = samples();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["action"], "stream");
    EXPECT_EQ(log[0]["ok"], false);
    EXPECT_FALSE(stream.running());
}

TEST_F(BrainStreamTest, CleanEndWithoutDoneIsUnavailableButOk)
{
    auto s = begin();
    http.respond(s, 200);
    // 350.7 ms pass between the start and the first bytes; firstByteMs stores 350, dropping the
    // fraction.
    queue.advanceBy(Seconds(0.3507));
    http.feed(s, "data: {\"t\":\"say\",\"v\":\"a\"}\n\n");
    http.finish(s);
    queue.runUntilIdle();
    // A stream that ends cleanly without a done frame still delivers its events, then unavailable
    // "no_done_frame". The transport itself counts as ok in the latency sample.
    EXPECT_EQ(events, (std::vector{say("a"), unavailable("no_done_frame")}));
    const auto log = samples();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["ok"], true);
    EXPECT_EQ(log[0]["firstByteMs"], 350);
}

TEST_F(BrainStreamTest, IdleAndTotalTimeOuts)
{
    auto s = begin();
    http.respond(s, 200);
    // Bytes at 20 s, even a comment frame, restart a 30 s idle window. Nothing fires at 49.9 s,
    // and the time-out fires at 50 s.
    queue.advanceBy(20s);
    http.feed(s, ": beat\n\n");
    queue.advanceBy(29.9s);
    EXPECT_TRUE(events.empty()) << "bytes restart the idle clock";
    queue.advanceBy(0.1s);
    EXPECT_EQ(events, std::vector{unavailable("timed out")});
    EXPECT_TRUE(s->cancelled);

    events.clear();
    BrainStream second{http, queue, queue.clock(),
        [this](MonoTime startedAt, bool ok, std::optional<MonoTime> firstByteAt) { latency.record("stream", startedAt, ok, firstByteAt); },
        [this](const BrainStreamEvent& event) { events.push_back(event); }};
    second.start(HttpRequest{});
    auto t = http.last();
    http.respond(t, 200);
    // Beats every 25 s keep the idle window from expiring. The turn still times out between 59.9 s
    // and 60.1 s after the start, when the last beat was only about 10 s earlier, so the total
    // limit is what fires.
    for (int i = 0; i < 2; ++i) {
        queue.advanceBy(25s);
        http.feed(t, ": beat\n\n");
    }
    queue.advanceBy(9.9s);
    EXPECT_TRUE(events.empty());
    queue.advanceBy(0.2s);
    EXPECT_EQ(events, std::vector{unavailable("timed out")});
    // Each timed-out turn wrote exactly one sample.
    EXPECT_EQ(samples().size(), 2u);
}

TEST_F(BrainStreamTest, CancelEndsAsATransportFailureOnce)
{
    auto s = begin();
    http.respond(s, 200);
    http.feed(s, "data: {\"t\":\"say\",\"v\":\"a\"}\n\n");
    queue.runUntilIdle();
    // Cancelling twice and then finishing the transport still ends the turn once, as unavailable
    // "cancelled", with a single sample.
    stream.cancel();
    stream.cancel();
    http.finish(s);
    queue.runUntilIdle();
    EXPECT_EQ(events, (std::vector{say("a"), unavailable("cancelled")}));
    EXPECT_EQ(samples().size(), 1u);
}

TEST_F(BrainStreamTest, TransportErrorIsItsDescription)
{
    auto s = begin();
    http.respond(s, 200);
    // A transport failure surfaces its description text as the unavailable reason.
    http.failWith(s, TransportError{TransportError::Kind::network, "Connection refused"});
    queue.runUntilIdle();
    EXPECT_EQ(events, std::vector{unavailable("Connection refused")});
}

} // namespace

TEST_F(BrainStreamTest, TheSessionsCoachStreamReadsThroughIt)
{
    std::vector<std::pair<CoachStream::Event::Kind, std::string>> seen;
    // The opener gets an empty latency callback. Thinking text arrives as the coach's other kind,
    // and cancel still ends the turn with unavailable "cancelled".
    auto open = BrainCoachStream::opener(http, queue, queue.clock(), {});
    auto coach = open(HttpRequest{}, [&](const CoachStream::Event& event) { seen.emplace_back(event.kind, event.text); });
    http.respond(http.last(), 200);
    http.feed(http.last(), "data: {\"t\":\"thinking\",\"v\":\"hm\"}\n\ndata: {\"t\":\"say\",\"v\":\"Go\"}\n\n");
    queue.runUntilIdle();
    coach->cancel();
    queue.runUntilIdle();
    using K = CoachStream::Event::Kind;
    EXPECT_EQ(seen, (std::vector<std::pair<K, std::string>>{{K::other, "hm"}, {K::say, "Go"}, {K::unavailable, "cancelled"}}));
}
