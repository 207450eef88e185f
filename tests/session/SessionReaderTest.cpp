/*
 * Tests SessionReader, which reads the live session and its commitment, the plan of upcoming
 * commitments, recent sessions and first-session status through SupabaseClient. From these it
 * builds a SessionView and calls onUpdate when the view changes. The static helpers makeActive,
 * applyLatestEvent and surfaceUpcoming are tested directly on decoded rows. The fixture runs full
 * reads against FakeSessionBackend's canned answers, with time driven only by TestMainQueue
 * through runUntilIdle and advanceBy. The later tests cover local "optimistic" state laid over
 * server reads until the server agrees, a revert, or a read without the session.
 */
#include "FakeSessionBackend.h"
#include "TestMainQueue.h"
#include "TimeZoneGuard.h"
#include "backend/SupabaseClient.h"
#include "platform/UnixTime.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Call = FakeSessionBackend::Call;
using namespace std::chrono;

namespace {

// 2026-01-01T09:00:00Z, where the test queue's wall clock starts.
constexpr std::int64_t kStartMs = 1767258000000;

// Converts epoch milliseconds to WallTime; the dereference assumes the conversion succeeds for
// these values.
WallTime atMs(std::int64_t ms) { return *UnixTime::fromMilliseconds(double(ms)); }

// The live-session row as the backend sends it. The start and stuck times arrive as numeric
// strings.
json sessionRow(const std::string& id = "s1", const std::string& state = "active")
{
    return {
        {"id", id},
        {"commitment_id", "c1"},
        {"state", state},
        {"mode", "guard"},
        {"planned_start", "2026-01-01T09:00:00.000Z"},
        {"planned_end", "2026-01-01T10:00:00.000Z"},
        {"actual_start_ms", std::to_string(kStartMs)},
        {"override", false},
        {"pauses", json::array()},
        {"moves", json::array()},
        {"stuck_ms", "0"},
        {"stuck_at", nullptr},
    };
}

// The commitment detail row. require_evidence and planned_minutes are strings, and the empty
// witness is later read as absent.
json detailRow()
{
    return {
        {"outcome", "Ship the draft"},
        {"title", "Draft"},
        {"dod", "Sent to Ana"},
        {"first_action", "Open the doc"},
        {"level", "guard"},
        {"witness", ""},
        {"apps", {"Editor"}},
        {"sites", {"docs.example"}},
        {"require_evidence", "true"},
        {"minimum", "Outline"},
        {"blockers", json::array()},
        {"distractions", {"news"}},
        {"planned_minutes", "60"},
        {"moves", {{{"id", "m1"}, {"text", "Outline"}, {"state", "pending"}, {"at", kStartMs}}}},
    };
}

// planOrder and createdAt are set only when given, so the tests can exercise the ordering
// fallbacks.
json openRow(const std::string& id, std::optional<int> planOrder, std::optional<std::int64_t> createdAt = std::nullopt)
{
    json row = {{"id", id}, {"status", "scheduled"}, {"title", "Title " + id}, {"outcome", "Outcome " + id}, {"plannedDate", "2026-01-01"}};
    if (planOrder) row["planOrder"] = std::to_string(*planOrder);
    if (createdAt) row["createdAt"] = std::to_string(*createdAt);
    return row;
}

// Wraps one row in a JSON array, the shape list queries answer with.
std::string list(const json& row) { return json::array({row}).dump(); }

// The same rows as the client decodes them.
SupabaseClient::CurrentSession currentRow(const std::string& id = "s1", const std::string& state = "active")
{
    SupabaseClient::CurrentSession row;
    row.id = id;
    row.commitment_id = "c1";
    row.state = state;
    row.mode = "guard";
    row.planned_start = "2026-01-01T09:00:00.000Z";
    row.planned_end = "2026-01-01T10:00:00.000Z";
    row.actual_start_ms = std::to_string(kStartMs);
    row.override = false;
    // These are empty lists rather than absent ones, matching the JSON row's empty arrays.
    row.pauses.emplace();
    row.moves.emplace();
    row.stuck_ms = "0";
    return row;
}

SupabaseClient::CommitmentDetail detail()
{
    SupabaseClient::CommitmentDetail d;
    d.outcome = "Ship the draft";
    d.title = "Draft";
    d.dod = "Sent to Ana";
    d.first_action = "Open the doc";
    d.level = "guard";
    d.witness = "";
    d.apps = {{"Editor"}};
    d.sites = {{"docs.example"}};
    d.require_evidence = "true";
    d.minimum = "Outline";
    d.blockers.emplace();
    d.distractions = {{"news"}};
    d.planned_minutes = "60";
    // A move's "at" is kept as milliseconds in a double.
    d.moves = {{MoveLoop::Row{"m1", "Outline", "pending", double(kStartMs)}}};
    return d;
}

SupabaseClient::OpenCommitment openCommitment(const std::string& id, std::optional<std::string> planOrder, std::optional<std::int64_t> createdAt)
{
    SupabaseClient::OpenCommitment row;
    row.id = id;
    row.status = "scheduled";
    row.title = "Title " + id;
    row.outcome = "Outcome " + id;
    row.plannedDate = "2026-01-01";
    row.planOrder = std::move(planOrder);
    if (createdAt) row.createdAt = std::to_string(*createdAt);
    return row;
}

// Every call the reader may make gets a successful answer by default, so each test changes only
// what it exercises. Answers persist until replaced.
class SessionReaderTest : public ::testing::Test {
protected:
    SessionReaderTest()
    {
        // The token provider answers at once with the fixture's token, which a test can change or
        // clear.
        reader->tokenProvider = [this](auto answer) { answer(token); };
        reader->onUpdate = [this] { ++updates; };
        backend.answer(Call::currentSession, 200, list(sessionRow()));
        backend.answer(Call::commitmentDetail, 200, list(detailRow()));
        backend.answer(Call::openCommitments, 200, "[]");
        backend.answer(Call::recentSessions, 200, "[]");
        backend.answer(Call::commitmentTitles, 200, "[]");
        backend.answer(Call::firstSession, 200, "[]");
        backend.answer(Call::latestEvent, 200, "[]");
        backend.answer(Call::stuckSpan, 200, "[]");
    }

    // One read, answered in full.
    void read()
    {
        reader->refresh();
        queue.runUntilIdle();
    }
    // Dereferences the active session, so call it only once a session is known to be live.
    const SessionView::Active& live() const { return *reader->view().active; }

    // Fixes the time zone so that local-date calculations agree with the rows' UTC times.
    TimeZoneGuard zone{"UTC0"};
    TestMainQueue queue; // outlives everything that posts to it
    FakeHttpTransport http{queue};
    FakeSessionBackend backend{http};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{"https://backend.test", "pk_test"}, http, queue, queue.clock());
    // The reader shares the client, and both run on the queue's clock.
    std::shared_ptr<SessionReader> reader = std::make_shared<SessionReader>(supa, queue, queue.clock());
    std::optional<std::string> token = "tok";
    int updates = 0;
};

} // namespace

// ----- The live session from its rows -----

TEST(SessionReaderRowsTest, TheLiveSessionIsBuiltFromItsRowAndCommitment)
{
    auto row = currentRow();
    using Pause = SupabaseClient::PauseJSON;
    using Recovery = SupabaseClient::RecoveryJSON;
    // Three pauses: a closed one with a reason, one with only an end, and one still open.
    row.pauses = {{Pause{double(kStartMs + 60000), double(kStartMs + 120000), "locked"}, Pause{std::nullopt, 5.0, std::nullopt},
        Pause{double(kStartMs + 180000), std::nullopt, std::nullopt}}};
    // Recovery texts are trimmed, and blank or missing ones are dropped. The text that is kept
    // also becomes rightNow.
    row.moves = {{Recovery{"  Write the intro \n"}, Recovery{""}, Recovery{"   "}, Recovery{std::nullopt}}};
    row.override = true;
    // A fractional stuck time parses as a double.
    row.stuck_ms = "1500.5";
    row.stuck_at = std::to_string(kStartMs + 200000);

    const auto a = SessionReader::makeActive(row, "c1", detail());
    EXPECT_EQ(a.sessionId, "s1");
    EXPECT_EQ(a.commitmentId, "c1");
    EXPECT_EQ(a.outcome, "Ship the draft");
    EXPECT_EQ(a.title, "Draft");
    EXPECT_EQ(a.definitionOfDone, "Sent to Ana");
    EXPECT_EQ(a.firstAction, "Open the doc");
    EXPECT_EQ(a.witness, std::nullopt); // empty counts as absent
    EXPECT_TRUE(a.requireEvidence);
    EXPECT_EQ(a.actualStart, atMs(kStartMs));
    EXPECT_EQ(a.plannedStart, atMs(kStartMs));
    EXPECT_EQ(a.plannedEnd, atMs(kStartMs + 3600000));
    EXPECT_TRUE(a.overridden);
    EXPECT_EQ(a.expectedApps, std::vector<std::string>{"Editor"});
    EXPECT_EQ(a.knownDistractions, std::vector<std::string>{"news"});
    ASSERT_EQ(a.pauses.size(), 2u); // the entry without a start is dropped
    EXPECT_EQ(a.pauses[0], (SessionView::PauseSpan{atMs(kStartMs + 60000), atMs(kStartMs + 120000), "locked"}));
    EXPECT_EQ(a.pauses[1].resumedAt, std::nullopt);
    EXPECT_EQ(a.priorMoves, std::vector<std::string>{"Write the intro"});
    EXPECT_EQ(a.rightNow, "Write the intro");
    EXPECT_EQ(a.plannedMinutes, 60);
    ASSERT_EQ(a.moves.size(), 1u);
    EXPECT_EQ(a.moves[0].text, "Outline");
    EXPECT_EQ(a.stuckMs, 1500.5);
    EXPECT_EQ(a.stuckAt, atMs(kStartMs + 200000));
}

TEST(SessionReaderRowsTest, FieldRulesAndTheirFallbacks)
{
    // Each call changes one field of a fresh row and detail, then rebuilds the session.
    auto with = [](auto change) {
        auto row = currentRow();
        auto d = detail();
        change(row, d);
        return SessionReader::makeActive(row, "c1", d);
    };
    using Row = SupabaseClient::CurrentSession;
    using Detail = SupabaseClient::CommitmentDetail;
    // The planned times read with or without fractional seconds and with an
    // offset: a session never loses its clock over the form of its time.
    EXPECT_EQ(with([](Row& r, Detail&) { r.planned_end = "2026-01-01T10:00:00Z"; }).plannedEnd, atMs(kStartMs + 3600000));
    // 10:30:00.5 at +01:30 is 09:00:00.5 UTC, half a second after kStartMs.
    EXPECT_EQ(with([](Row& r, Detail&) { r.planned_start = "2026-01-01T10:30:00.5+01:30"; }).plannedStart, atMs(kStartMs + 500));
    // A date with no time is not accepted as a timestamp.
    EXPECT_EQ(with([](Row& r, Detail&) { r.planned_end = "2026-01-01"; }).plannedEnd, std::nullopt);
    EXPECT_EQ(with([](Row& r, Detail&) { r.actual_start_ms = "17x"; }).actualStart, std::nullopt);
    // A start too large to be a time gives no start.
    EXPECT_EQ(with([](Row& r, Detail&) { r.actual_start_ms = "1e300"; }).actualStart, std::nullopt);
    // A leading space makes the stuck time unparsable, which reads as 0 rather than absent.
    EXPECT_EQ(with([](Row& r, Detail&) { r.stuck_ms = " 5"; }).stuckMs, 0);
    // Only the exact lowercase "true" requires evidence.
    EXPECT_FALSE(with([](Row&, Detail& d) { d.require_evidence = "True"; }).requireEvidence);
    // Planned minutes must be a whole number.
    EXPECT_EQ(with([](Row&, Detail& d) { d.planned_minutes = "1.5"; }).plannedMinutes, std::nullopt);
    // The outcome falls back to the title, even an empty one, which then is
    // no title.
    const auto untitled = with([](Row&, Detail& d) {
        d.outcome = "";
        d.title = "";
    });
    EXPECT_EQ(untitled.outcome, "");
    EXPECT_EQ(untitled.title, std::nullopt);
    EXPECT_EQ(with([](Row&, Detail& d) {
        d.outcome.reset();
        d.title.reset();
    }).outcome,
        "your commitment");

    // Without a detail, every field taken from the commitment gets its default.
    const auto bare = SessionReader::makeActive(currentRow(), "c1", std::nullopt);
    EXPECT_EQ(bare.outcome, "your commitment");
    EXPECT_FALSE(bare.requireEvidence);
    EXPECT_TRUE(bare.expectedApps.empty() && bare.moves.empty());
    EXPECT_EQ(bare.plannedMinutes, std::nullopt);
}

TEST(SessionReaderRowsTest, ThisDevicesNewestEventCorrectsALaggingRow)
{
    const WallTime now = atMs(kStartMs + 999000);
    const auto active = SessionReader::makeActive(currentRow(), "c1", std::nullopt);
    using Event = SupabaseClient::LatestEvent;

    auto paused = active;
    // A pause from "mac" marks the session paused and opens a pause at the event's time.
    SessionReader::applyLatestEvent(paused, Event{"mac", "pause", double(kStartMs + 5000)}, now);
    EXPECT_EQ(paused.state, "paused");
    EXPECT_EQ(paused.pauses, (std::vector<SessionView::PauseSpan>{{atMs(kStartMs + 5000), std::nullopt, std::nullopt}}));

    auto resumed = paused;
    SessionReader::applyLatestEvent(resumed, Event{"mac", "resume", std::nullopt}, now);
    EXPECT_EQ(resumed.state, "active");
    EXPECT_EQ(resumed.pauses[0].resumedAt, now); // no time: now

    // Ignored events: one from another device, one without a type, a type other than pause or
    // resume, and a resume when no pause is open.
    for (const Event& ignored : {Event{"phone", "pause", 1.0}, Event{"mac", std::nullopt, 1.0}, Event{"mac", "complete", 1.0}, Event{"mac", "resume", 1.0}}) {
        auto same = active;
        SessionReader::applyLatestEvent(same, ignored, now);
        EXPECT_EQ(same, active);
    }
}

TEST(SessionReaderRowsTest, UpcomingIsTodaysFirstThreeInPlanOrder)
{
    std::vector<SupabaseClient::OpenCommitment> rows;
    // createdAt falls as i rises, so c11 is the oldest row.
    for (int i = 0; i < 12; ++i) rows.push_back(openCommitment("c" + std::to_string(i), std::nullopt, 1000 - i));
    rows[7].planOrder = "1";
    rows[9].planOrder = "0";
    rows[5].plannedDate = "2026-01-02"; // planned for tomorrow: no place
    rows[5].planOrder = "0";
    rows[4].outcome = "";
    // Rows with a plan order come first in that order (c9, then c7). Unordered rows follow oldest
    // first, and the list is cut at three.
    const auto upcoming = SessionReader::surfaceUpcoming(rows, "2026-01-01");
    ASSERT_EQ(upcoming.size(), 3u);
    EXPECT_EQ(upcoming[0].commitmentId, "c9");
    EXPECT_EQ(upcoming[1].commitmentId, "c7");
    EXPECT_EQ(upcoming[2].commitmentId, "c11"); // then the oldest
    // The title comes from the outcome, and the mode is "guard".
    EXPECT_EQ(upcoming[0].title, "Outcome c9");
    EXPECT_EQ(upcoming[0].mode, "guard");
    // An empty outcome falls back to the title.
    EXPECT_EQ(SessionReader::surfaceUpcoming({rows[4]}, "2026-01-01")[0].title, "Title c4");
}

// ----- Reading -----

TEST_F(SessionReaderTest, AReadPublishesTheLiveSessionAndTheRecentOnes)
{
    // r2's commitment has no title row, and r3 has no commitment at all.
    backend.answer(Call::recentSessions, 200,
        json::array({{{"id", "r1"}, {"commitment_id", "c1"}, {"state", "progressed"}, {"outcome", "small_progress"}},
                        {{"id", "r2"}, {"commitment_id", "c2"}, {"state", "missed"}, {"outcome", ""}}, {{"id", "r3"}, {"state", "completed"}}})
            .dump());
    // Only c1 gets a title, so the other recent entries show "Commitment".
    backend.answer(Call::commitmentTitles, 200, json::array({{{"id", "c1"}, {"title", "Draft"}, {"outcome", "Ship it"}}}).dump());
    backend.answer(Call::latestEvent, 200, json::array({{{"device", "mac"}, {"type", "pause"}, {"at", kStartMs + 5000}}}).dump());
    // An empty stuck-span answer still overrides the row's 4000 ms, leaving 0.
    backend.answer(Call::stuckSpan, 200, "[]");
    // Any row here means a first session has already run.
    backend.answer(Call::firstSession, 200, R"([{"id":"x"}])");
    auto row = sessionRow();
    row["stuck_ms"] = "4000";
    backend.answer(Call::currentSession, 200, list(row));

    read();

    ASSERT_TRUE(reader->view().active);
    EXPECT_EQ(live().outcome, "Ship the draft");
    EXPECT_EQ(live().state, "paused"); // corrected by this device's pause
    EXPECT_EQ(live().pauses.size(), 1u);
    EXPECT_EQ(live().stuckMs, 0); // the known stuck span replaces the row's
    EXPECT_TRUE(reader->view().upcoming.empty());
    // The title is the commitment's outcome. The last field is the session's outcome when it is
    // not empty, otherwise its state.
    EXPECT_EQ(reader->view().recent, (std::vector<SessionView::Recent>{{"r1", "Ship it", "small_progress"}, {"r2", "Commitment", "missed"}, {"r3", "Commitment", "completed"}}));
    EXPECT_EQ(reader->firstSession(), FirstSession::Read::ran);
    EXPECT_EQ(updates, 2); // the read, and the first-session answer
    // While a session is live, the open commitments are not read.
    EXPECT_EQ(backend.count(Call::openCommitments), 0u);
    EXPECT_LE(http.requests().size(), 7u);
}

TEST_F(SessionReaderTest, WhatTheViewShowsWhenPartsOfTheReadFail)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool active;
        std::size_t upcoming;
        std::string outcome = "";
    };
    // Twelve ordered rows, of which a shown plan keeps three.
    const std::string twelve = [] {
        json rows = json::array();
        for (int i = 0; i < 12; ++i) rows.push_back(openRow("c" + std::to_string(i), i));
        return rows.dump();
    }();
    // A deleted commitment hides the session and shows the plan. An unreadable commitment keeps
    // the session with the default outcome and shows no plan. A failed open-commitments read
    // leaves the plan empty.
    const std::vector<Case> cases = {
        {"commitment deleted", [&] { backend.answer(Call::commitmentDetail, 200, "[]"); }, false, 3},
        {"commitment unreadable", [&] { backend.answer(Call::commitmentDetail, 500, "down"); }, true, 0, "your commitment"},
        {"no live session", [&] { backend.answer(Call::currentSession, 200, "[]"); }, false, 3},
        {"live-session read failed", [&] { backend.answer(Call::currentSession, FakeHttpTransport::networkError()); }, false, 3},
        {"open commitments failed", [&] {
             backend.answer(Call::currentSession, 200, "[]");
             backend.answer(Call::openCommitments, 500, "");
         },
            false, 0},
    };
    for (const auto& c : cases) {
        // The shared answers are reset each round, because a case's changes would otherwise carry
        // into the next one.
        backend.answer(Call::currentSession, 200, list(sessionRow()));
        backend.answer(Call::commitmentDetail, 200, list(detailRow()));
        backend.answer(Call::openCommitments, 200, twelve);
        c.arrange();
        read();
        EXPECT_EQ(reader->view().active.has_value(), c.active) << c.name;
        EXPECT_EQ(reader->view().upcoming.size(), c.upcoming) << c.name;
        if (c.active) {
            EXPECT_EQ(live().outcome, c.outcome) << c.name;
        }
    }
}

// A live row without a commitment id suppresses the session and the plan, while the recent
// sessions are still read.
TEST_F(SessionReaderTest, ALiveRowWithoutACommitmentShowsNeitherSessionNorPlan)
{
    auto row = sessionRow();
    row.erase("commitment_id");
    backend.answer(Call::currentSession, 200, list(row));
    backend.answer(Call::openCommitments, 200, json::array({openRow("c2", 0)}).dump());
    backend.answer(Call::recentSessions, 200, R"([{"id":"r1","state":"completed"}])");
    read();
    EXPECT_FALSE(reader->view().active);
    EXPECT_TRUE(reader->view().upcoming.empty());
    EXPECT_EQ(reader->view().recent.size(), 1u);
    EXPECT_EQ(backend.count(Call::commitmentTitles), 0u); // no ids, no request
}

TEST_F(SessionReaderTest, StartReadsAtOnceAndThenEveryFiveMinutes)
{
    reader->start();
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::currentSession), 1u);
    // The period is 300 s, so one read is still counted just before it ends.
    queue.advanceBy(Seconds(299.9));
    EXPECT_EQ(backend.count(Call::currentSession), 1u);
    queue.advanceBy(Seconds(0.1));
    EXPECT_EQ(backend.count(Call::currentSession), 2u);
    // This restart reads at once (the third read), and only one timer fires in the next 300 s (the
    // fourth).
    reader->start(); // a second start leaves one timer
    queue.advanceBy(Seconds(300));
    EXPECT_EQ(backend.count(Call::currentSession), 4u);
    reader->stop();
    queue.advanceBy(Seconds(600));
    EXPECT_EQ(backend.count(Call::currentSession), 4u);
}

// refreshSoon re-reads 1.5, 4 and 9 s after each call, so calls at 0 and 0.5 s give six reads in
// all, ending at 9.5 s.
TEST_F(SessionReaderTest, TwoQuickEditsEachGetTheirThreeRereads)
{
    reader->refreshSoon();
    queue.advanceBy(Seconds(0.5));
    reader->refreshSoon();
    const std::vector<std::pair<double, std::size_t>> expected = {{1.4, 0}, {1.5, 1}, {2.0, 2}, {4.0, 3}, {4.5, 4}, {9.0, 5}, {9.5, 6}, {60, 6}};
    // Tracks the time elapsed since the first call, starting at the second call.
    double at = 0.5;
    for (const auto& [t, reads] : expected) {
        queue.advanceBy(Seconds(t - at));
        at = t;
        EXPECT_EQ(backend.count(Call::currentSession), reads) << "at " << t << " s";
    }
}

TEST_F(SessionReaderTest, StopEmptiesTheViewWithoutAnUpdateAndDropsLateAnswers)
{
    read();
    ASSERT_TRUE(reader->view().active);
    const int before = updates;

    // Held requests stay pending until completed by hand.
    backend.hold(Call::currentSession);
    backend.hold(Call::firstSession);
    reader->refresh();
    queue.runUntilIdle();
    reader->stop(); // sign-out
    EXPECT_FALSE(reader->view().active);
    EXPECT_EQ(updates, before);

    backend.answer(Call::currentSession, 200, list(sessionRow())); // the answers arrive late
    while (http.waitingCount() > 0) http.completeNext(200, http.waitingCount() == 2 ? list(sessionRow()) : R"([{"id":"x"}])");
    queue.runUntilIdle();
    EXPECT_FALSE(reader->view().active);
    // The late first-session answer is dropped, so the status stays unknown.
    EXPECT_EQ(reader->firstSession(), FirstSession::Read::unknown);
    EXPECT_EQ(updates, before);
}

TEST_F(SessionReaderTest, AReadAskedForOneUserNeverShowsForTheNext)
{
    backend.hold(Call::currentSession);
    reader->start(); // user A
    queue.runUntilIdle();
    // Only user A's current-session read is pending.
    ASSERT_EQ(http.waitingCount(), 1u);

    reader->stop(); // A signs out, B signs in
    token = "tok-b";
    backend.answer(Call::currentSession, 200, list(sessionRow("s-b")));
    reader->start();
    queue.runUntilIdle();
    ASSERT_EQ(live().sessionId, "s-b");

    // A's answer arrives after B's read and must not replace B's session.
    http.completeNext(200, list(sessionRow("s-a"))); // A's read completes now
    queue.runUntilIdle();
    EXPECT_EQ(live().sessionId, "s-b");
}

TEST_F(SessionReaderTest, WithoutATokenNothingIsReadOrPublished)
{
    // With no token, no request is made and nothing is published.
    token.reset();
    read();
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(updates, 0);
}

// ----- Optimistic state -----

TEST_F(SessionReaderTest, ALocalPauseShowsAtOnceAndOutlivesReadsUntilTheServerAgrees)
{
    read();
    const auto before = live();
    const int reads = updates;

    // A session id that is not live is ignored without an update.
    reader->applyOptimistic("other", "paused");
    EXPECT_EQ(live(), before);
    EXPECT_EQ(updates, reads);

    queue.advanceBy(Seconds(10));
    const WallTime pausedAt = queue.now();
    reader->applyOptimistic("s1", "paused");
    // Repeating the pause opens no second pause, but each call still notifies.
    reader->applyOptimistic("s1", "paused"); // no second open pause
    EXPECT_EQ(live().state, "paused");
    EXPECT_EQ(live().pauses, (std::vector<SessionView::PauseSpan>{{pausedAt, std::nullopt, std::nullopt}}));
    EXPECT_EQ(updates, reads + 2);

    // The server's "active" does not override the local pause yet.
    read(); // the server still says active
    EXPECT_EQ(live().state, "paused");
    EXPECT_EQ(live().pauses.size(), 1u);

    auto serverPaused = sessionRow("s1", "paused");
    serverPaused["pauses"] = {{{"at", kStartMs + 9000}}};
    backend.answer(Call::currentSession, 200, list(serverPaused));
    // Once the server reports paused, the local state is dropped and the server's pauses show.
    read(); // caught up: the server's pauses from now on
    EXPECT_EQ(live().pauses[0].at, atMs(kStartMs + 9000));

    backend.answer(Call::currentSession, 200, list(sessionRow()));
    read();
    EXPECT_EQ(live().state, "active"); // nothing local is left
}

TEST_F(SessionReaderTest, ResumingClosesTheLastOpenPauseAndStampsAMissingStart)
{
    auto row = sessionRow("s1", "paused");
    row.erase("actual_start_ms");
    // Two open pauses, and no start time.
    row["pauses"] = {{{"at", kStartMs}}, {{"at", kStartMs + 1000}}};
    backend.answer(Call::currentSession, 200, list(row));
    read();

    // Resuming closes only the last open pause and stamps the missing start with now.
    reader->applyOptimistic("s1", "active");
    EXPECT_EQ(live().actualStart, queue.now());
    EXPECT_EQ(live().pauses[0].resumedAt, std::nullopt);
    EXPECT_EQ(live().pauses[1].resumedAt, queue.now());

    read(); // still paused on the server: the local start stands in for the missing one
    EXPECT_EQ(live().state, "active");
    EXPECT_EQ(live().actualStart, queue.now());
}

// A revert restores the snapshot taken before the first local change, not the one before the last,
// and notifies once.
TEST_F(SessionReaderTest, ARevertRestoresTheSessionFromBeforeTheFirstLocalChange)
{
    read();
    const auto before = live();
    reader->applyOptimistic("s1", "paused");
    queue.advanceBy(Seconds(5));
    reader->applyOptimistic("s1", "active");
    const int updatesBefore = updates;
    reader->revertOptimistic("s1");
    EXPECT_EQ(live(), before);
    EXPECT_EQ(updates, updatesBefore + 1);

    reader->revertOptimistic("s1"); // nothing held: no update
    EXPECT_EQ(updates, updatesBefore + 1);
}

TEST_F(SessionReaderTest, ARevertOfAnotherSessionOnlyForgets)
{
    read();
    reader->applyOptimistic("s1", "paused");
    const int updatesBefore = updates;
    // Reverting a different session drops the held local state without changing the view or
    // notifying.
    reader->revertOptimistic("s2");
    EXPECT_EQ(live().state, "paused");
    EXPECT_EQ(updates, updatesBefore);
    read(); // nothing local left to lay over the server's "active"
    EXPECT_EQ(live().state, "active");
}

TEST_F(SessionReaderTest, AReadWithoutTheSessionDropsTheLocalStateForGood)
{
    read();
    // A later read without the session forgets this pause, so the read after it shows the server's
    // "active".
    reader->applyOptimistic("s1", "paused");
    backend.answer(Call::currentSession, 200, "[]");
    read();
    backend.answer(Call::currentSession, 200, list(sessionRow()));
    read();
    EXPECT_EQ(live().state, "active");
}

TEST_F(SessionReaderTest, SeededCommitmentsJoinThePlanUpToThree)
{
    backend.answer(Call::currentSession, 200, "[]");
    backend.answer(Call::openCommitments, 200, json::array({openRow("a", 0), openRow("b", 1)}).dump());
    read();
    const int before = updates;

    auto entry = [](const std::string& id) { return SessionView::Upcoming{id, "New " + id}; };
    // Seeded entries follow the plan already shown and skip ids already in it, up to three in all:
    // a and b from the server, c seeded, d left out.
    reader->seedUpcoming({entry("b"), entry("c"), entry("d")});
    std::vector<std::string> ids;
    for (const auto& u : reader->view().upcoming) ids.push_back(u.commitmentId);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(updates, before + 1);

    // Seeding an id already present, or nothing, changes nothing and does not notify.
    reader->seedUpcoming({entry("a")});
    reader->seedUpcoming({});
    EXPECT_EQ(updates, before + 1);

    backend.answer(Call::currentSession, 200, list(sessionRow()));
    read();
    const int live = updates;
    reader->seedUpcoming({entry("e")}); // a live session shows no plan
    EXPECT_TRUE(reader->view().upcoming.empty());
    EXPECT_EQ(updates, live);
}

TEST_F(SessionReaderTest, AControlShowsAtOnceAndIsUndoneWhenTheServerRefusesIt)
{
    // The controller's hooks as the application wires them.
    auto controller = std::make_shared<SessionController>(supa, queue, queue.clock());
    controller->tokenProvider = [](auto answer) { answer("tok"); };
    // The state is applied before the request and applied again on success, which also schedules
    // re-reads. On failure it is reverted.
    controller->onWillAuthor = [this](const std::string& id, const std::string& state) { reader->applyOptimistic(id, state); };
    controller->onAuthored = [this](const std::string& id, const std::string& state) {
        reader->applyOptimistic(id, state);
        reader->refreshSoon();
    };
    controller->onFailed = [this](const std::string& id) { reader->revertOptimistic(id); };
    // Answered empty so that the controller's own read of it succeeds.
    backend.answer(Call::maxMacSeq, 200, "[]");
    read();
    const auto before = live();

    // Both writes fail, so the control fails and the local pause is reverted.
    backend.answer(Call::applyEvents, 500, "down");
    backend.answer(Call::insertEvent, 403, "refused");
    controller->author(SessionControl::pause, "s1", live().state);
    EXPECT_EQ(live().state, "paused"); // before any answer
    queue.runUntilIdle();
    EXPECT_EQ(live(), before);

    backend.answer(Call::applyEvents, 200, R"({"state":"paused"})");
    controller->author(SessionControl::pause, "s1", live().state);
    queue.runUntilIdle();
    EXPECT_EQ(live().state, "paused");
    auto serverPaused = sessionRow("s1", "paused");
    serverPaused["pauses"] = {{{"at", kStartMs + 1}}};
    backend.answer(Call::currentSession, 200, list(serverPaused));
    const auto reads = backend.count(Call::currentSession);
    // The first re-read comes 1.5 s after the success, and its answer shows the server's pause.
    queue.advanceBy(Seconds(1.5));
    EXPECT_EQ(backend.count(Call::currentSession), reads + 1); // the first re-read after the edit
    EXPECT_EQ(live().pauses[0].at, atMs(kStartMs + 1));
}
