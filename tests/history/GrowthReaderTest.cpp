/*
 * Drives a GrowthReader on virtual time against a fake HTTP transport, so each of its backend
 * reads can be answered, failed or held for the test to finish later. GrowthServer routes each
 * request by a fragment of its address to one of four canned bodies. The fixture wires the
 * reader's user, token, update and ambient hooks to plain fields and logs, so each test sets
 * inputs, calls start or refresh, drains the queue and inspects what was published. The queue has
 * to be built before everything that posts to it.
 */
#include "FakeHttpTransport.h"
#include "TestMainQueue.h"
#include "backend/SupabaseClient.h"
#include "history/GrowthReader.h"

#include <date/tz.h>
#include <gtest/gtest.h>
#include <set>

using namespace std::chrono_literals;

namespace {

// The growth reads as the local backend answers them, routed by address;
// a read named in `failing` answers 500, one in `held` waits for the test.
struct GrowthServer {
    std::string sessions = "[]";
    std::string statuses = "[]";
    std::string floor = "[]";
    std::string ambient = R"([{"ambient":false}])";
    std::set<std::string> failing;
    std::set<std::string> held;

    // Tried in order, and the first fragment found wins; any other address counts as "other" and
    // gets the ambient body.
    static std::string kindOf(const std::string& url)
    {
        if (url.find("/rest/v1/sessions") != std::string::npos) return "sessions";
        if (url.find("/rest/v1/commitments") != std::string::npos) return "statuses";
        if (url.find("growthFloor") != std::string::npos) return "floor";
        if (url.find("ambientBg") != std::string::npos) return "ambient";
        return "other";
    }
    std::optional<HttpResult> answer(const HttpRequest& request) const
    {
        const auto kind = kindOf(request.url);
        // A held read gets no answer here, which leaves it pending until the test calls
        // completeNext.
        if (held.count(kind)) return std::nullopt;
        if (failing.count(kind)) return FakeHttpTransport::response(500, "");
        const std::string& body = kind == "sessions" ? sessions : kind == "statuses" ? statuses : kind == "floor" ? floor : ambient;
        return FakeHttpTransport::response(200, body);
    }
};

// Every callback reads the fixture's fields when it runs, so a test can change userId or token
// between cycles without rewiring the reader.
class GrowthReaderTest : public ::testing::Test {
protected:
    GrowthReaderTest()
    {
        queue.setWallTime(kNow);
        http.responder = [this](const HttpRequest& r) { return server.answer(r); };
        reader->userIdProvider = [this] { return userId; };
        // Counts each token request, whether or not a token comes back, so tests can tell "never
        // asked" from "asked and got nothing".
        reader->tokenProvider = [this](std::function<void(std::optional<std::string>)> done) {
            ++tokenAsks;
            done(token);
        };
        reader->onUpdate = [this](const Growth& g) { updates.push_back(g); };
        reader->onAmbient = [this](bool on) { ambients.push_back(on); };
    }

    // Lists the kind of every request made so far, in the order sent.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const auto& r : http.requests()) out.push_back(GrowthServer::kindOf(r.url));
        return out;
    }

    // Set as the queue's wall time, and paired with a fixed UTC zone, so any day arithmetic in the
    // reader comes out the same on every run.
    static inline const WallTime kNow = WallTime(date::sys_days{date::year{2026} / 3 / 20} + 12h);

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeHttpTransport http{queue};
    GrowthServer server;
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{"https://backend.test", "pk"}, http, queue, queue.clock());
    std::shared_ptr<GrowthReader> reader = std::make_shared<GrowthReader>(*supa, queue, queue.clock(), [] { return date::locate_zone("UTC"); });
    std::optional<std::string> userId = "u1";
    std::optional<std::string> token = "t1";
    int tokenAsks = 0;
    std::vector<Growth> updates;
    std::vector<bool> ambients;
};

} // namespace

// The first start runs at zero and the second at 10 s, and each does a full cycle of four reads. A
// timer left by the first call would fire at 300 s, which is 290 s after the second; nothing fires
// by 299.9 s, and the next update lands at exactly 300 s after the second start.
TEST_F(GrowthReaderTest, StartTwiceReadsTwiceAndLeavesOneTimerFromTheSecondCall)
{
    reader->start();
    queue.advanceBy(10s);
    reader->start();
    queue.runUntilIdle();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(http.requests().size(), 8u) << "two cycles of four reads";
    queue.advanceBy(299.9s);
    EXPECT_EQ(updates.size(), 2u) << "the first timer is gone";
    queue.advanceBy(0.1s);
    EXPECT_EQ(updates.size(), 3u) << "300 s after the second start";
    queue.advanceBy(300s);
    EXPECT_EQ(updates.size(), 4u);
    reader->stop();
    queue.advanceBy(900s);
    EXPECT_EQ(updates.size(), 4u);
}

TEST_F(GrowthReaderTest, WhatACycleAsks)
{
    struct Case {
        const char* name;
        std::optional<std::string> user;
        std::optional<std::string> token;
        bool ambientHook;
        int tokenAsks;
        std::vector<std::string> kinds;
    };
    for (const Case& c : {
             // A missing user and an empty one both stop the cycle before any token is asked. A
             // missing token stops it after one ask, before any read. Ambient comes first among
             // the reads, and without an ambient hook that read is left out.
             Case{"every read", "u1", "t1", true, 1, {"ambient", "sessions", "statuses", "floor"}},
             Case{"no ambient hook: the three reads", "u1", "t1", false, 1, {"sessions", "statuses", "floor"}},
             Case{"empty user: not even a token", "", "t1", true, 0, {}},
             Case{"signed out: not even a token", std::nullopt, "t1", true, 0, {}},
             Case{"no token: no request", "u1", std::nullopt, true, 1, {}},
         }) {
        SCOPED_TRACE(c.name);
        // Reset on every case so that each case starts from the same routing.
        http.responder = [this](const HttpRequest& r) { return server.answer(r); };
        const auto before = http.requests().size();
        tokenAsks = 0;
        userId = c.user;
        token = c.token;
        if (!c.ambientHook) reader->onAmbient = nullptr;
        reader->refresh();
        queue.runUntilIdle();
        const auto all = kinds();
        // Takes only the requests sent during this case, skipping the ones earlier cases left in
        // the log.
        const std::vector<std::string> asked(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(asked, c.kinds);
        EXPECT_EQ(tokenAsks, c.tokenAsks);
        // Put the hook back so that later cases ask for ambient again.
        reader->onAmbient = [this](bool on) { ambients.push_back(on); };
    }
}

TEST_F(GrowthReaderTest, RecordsFromWhatTheServerHolds)
{
    struct Case {
        const char* name;
        std::string sessions, statuses, floor;
        Growth expected;
    };
    for (const Case& c : {
             // The expected values lock the reader's arithmetic as exact fractions. In the third
             // case the finished count of 2 goes with two statuses that read completed in
             // different letter case, plus one null.
             Case{"nothing stored", "[]", "[]", "[]", {0, 0, "Seed", 0, 0.35, 0}},
             Case{"a floor of 25", "[]", "[]", R"([{"floor":25}])", {25, 3, "Sapling", 0.2, 0.35, 0}},
             Case{"sessions and a commitment", R"([{"state":"completed","actual_start_ms":"1773921600000"},{"state":"progressed","actual_start_ms":" 5"},{"state":"abandoned"}])",
                 R"([{"status":"completed"},{"status":null},{"status":"Completed"}])", "[]", {9, 2, "Seedling", 1.0 / 12, 0.35 + 0.65 / 7, 2}},
         }) {
        SCOPED_TRACE(c.name);
        server.sessions = c.sessions;
        server.statuses = c.statuses;
        server.floor = c.floor;
        updates.clear();
        reader->refresh();
        queue.runUntilIdle();
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].points, c.expected.points);
        EXPECT_EQ(updates[0].stage, c.expected.stage);
        EXPECT_EQ(updates[0].stageName, c.expected.stageName);
        EXPECT_DOUBLE_EQ(updates[0].progress, c.expected.progress);
        EXPECT_DOUBLE_EQ(updates[0].vitality, c.expected.vitality);
        EXPECT_EQ(updates[0].finished, c.expected.finished);
    }
    // One false for each case, from the server's default ambient body.
    EXPECT_EQ(ambients, (std::vector<bool>{false, false, false}));
}

// A failed read is no data: the cycle publishes nothing and the last
// record stands; a failed ambient read calls nothing either.
TEST_F(GrowthReaderTest, AFailedReadPublishesNothing)
{
    for (const char* kind : {"sessions", "statuses", "floor"}) {
        SCOPED_TRACE(kind);
        // Ambient fails alongside each of the three record reads, so the test covers both silences
        // at once.
        server.failing = {kind, "ambient"};
        updates.clear();
        ambients.clear();
        reader->refresh();
        queue.runUntilIdle();
        EXPECT_TRUE(updates.empty());
        EXPECT_TRUE(ambients.empty());
    }
}

TEST_F(GrowthReaderTest, ACycleForAnotherUserPublishesNothing)
{
    // Floor and ambient stay pending, so the cycle is still open when the user changes.
    server.held = {"floor", "ambient"};
    reader->refresh();
    queue.runUntilIdle();
    userId = "u2"; // signed out and in as someone else meanwhile
    server.held.clear();
    // The bodies go in the order the cycle asked: ambient first, then floor.
    http.completeNext(200, R"([{"ambient":true}])");
    http.completeNext(200, R"([{"floor":300}])");
    queue.runUntilIdle();
    EXPECT_TRUE(updates.empty());
    EXPECT_TRUE(ambients.empty());
}

TEST_F(GrowthReaderTest, ALateReplyAfterTheReaderIsGoneDoesNothing)
{
    server.held = {"floor"};
    reader->refresh();
    queue.runUntilIdle();
    // Drops the test's pointer to the reader while its floor read is still pending. Completing
    // that read afterwards must neither publish nor crash.
    reader.reset();
    http.completeNext(200, "[]");
    queue.runUntilIdle();
    EXPECT_TRUE(updates.empty());
}
