/*
 * Exercises the activity and drift calls of the Supabase client over the fake transport. Event
 * batches are upserted on user_id and ext_id. A conflict splits a batch into single-row requests
 * that are sent together, and the result lists the stored ids and the refused ids. Drift writes
 * retry once without their newer columns when the server reports an unknown column. Also covered
 * are session reads that fall back to a time window, parsing of open times, product events and
 * remote-action stamps.
 */
#include "BackendFixture.h"
#include "TimeZoneGuard.h"
#include "platform/ISO.h"

using nlohmann::json;
using namespace std::chrono;
using Stored = Result<SupabaseClient::StoredEvents, BackendError>;

namespace {

// A one-minute segment on the mac device; only ext_id varies, so segments with equal ids are equal
// rows.
ActivityEvent segment(std::string extId)
{
    ActivityEvent event;
    event.ext_id = std::move(extId);
    event.device = "mac";
    event.started_at = "2026-01-01T09:00:00.000Z";
    event.ended_at = "2026-01-01T09:01:00.000Z";
    return event;
}

std::vector<ActivityEvent> segments(int count)
{
    std::vector<ActivityEvent> out;
    for (int i = 1; i <= count; ++i) out.push_back(segment("dev-" + std::to_string(i)));
    return out;
}

// page_kind and catch_class are the two fields the unknown-column retry strips, as the second
// request in the retry test shows.
SupabaseClient::DriftInsert drift()
{
    SupabaseClient::DriftInsert row;
    row.app_name = "Chat";
    row.trigger_kind = "foreground_grace";
    row.device = "mac";
    row.page_kind = "feed";
    row.catch_class = "distractor";
    return row;
}

// The error reply that sets off the single drift retry; a 400 with another code does not.
const char* const kUnknownColumn = R"({"code":"PGRST204","message":"Could not find the 'page_kind' column"})";

} // namespace

TEST_F(BackendTest, ARefusedBatchIsSentOneByOneAndReportsWhatWasStored)
{
    std::optional<Stored> stored;
    supa->insertEvents(segments(5), "t", [&](Stored r) { stored = std::move(r); });
    // completeNext answers the oldest waiting request, which here is the batch; a 409 with code
    // 23505 makes the client split it.
    http.completeNext(409, R"({"code":"23505"})");
    queue.runUntilIdle();
    ASSERT_EQ(http.waitingCount(), 5u); // all at once
    // Trace: dev-1 and dev-3 get 201 and count as stored, dev-2 and dev-4 get 400 and count as
    // refused, and dev-5 hits a network error and lands in neither list.
    for (int i = 0; i < 5; ++i) {
        http.completeNext(i == 1 || i == 3 ? FakeHttpTransport::response(400, "{}")
                : i == 4                   ? FakeHttpTransport::networkError()
                                           : FakeHttpTransport::response(201, ""));
    }
    queue.runUntilIdle();

    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/activity_events?on_conflict=user_id,ext_id");
    EXPECT_EQ(sent(0).header("Prefer"), "return=minimal,resolution=merge-duplicates");
    EXPECT_EQ(bodyOf(sent(0)).size(), 5u);
    EXPECT_TRUE(bodyOf(sent(0))[0].contains("window_title")); // absent values go as null
    // sent(2) is the second single-row request and holds only dev-2.
    EXPECT_EQ(bodyOf(sent(2)), json::array({json(segment("dev-2"))}));
    ASSERT_TRUE(stored && stored->ok());
    EXPECT_EQ(stored->value().stored, (SupabaseClient::StoredIds{"dev-1", "dev-3"}));
    EXPECT_EQ(stored->value().refused, (SupabaseClient::StoredIds{"dev-2", "dev-4"})) << "a row that got no answer was not refused";
}

TEST_F(BackendTest, ABatchFailingOtherwiseIsReportedAndNotRetried)
{
    std::vector<Stored> results;
    // The batches take the replies in order: the first gets 500 and the second gets 204, and the
    // 500 starts no retry or split.
    http.enqueue(500, "down");
    http.enqueue(204, "");
    supa->insertEvents(segments(2), "t", [&](Stored r) { results.push_back(std::move(r)); });
    supa->insertEvents(segments(2), "t", [&](Stored r) { results.push_back(std::move(r)); });
    queue.runUntilIdle();
    EXPECT_EQ(http.requests().size(), 2u);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(std::get<SupaError>(results[0].error()), SupaError::http(500, "down"));
    // A 204 with an empty body still reports every id as stored.
    EXPECT_EQ(results[1].value().stored, (SupabaseClient::StoredIds{"dev-1", "dev-2"}));
    EXPECT_TRUE(results[1].value().refused.empty());
}

TEST_F(BackendTest, AnUnknownColumnIsRetriedExactlyOnceWithoutTheNewColumns)
{
    std::vector<std::optional<std::string>> ids;
    http.enqueue(400, kUnknownColumn);
    http.enqueue(201, R"([{"id":"d1"}])");
    supa->insertDrift(drift(), "t", [&](auto id) { ids.push_back(std::move(id)); });
    queue.runUntilIdle();
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/drift_events?select=id");
    // select=id with return=representation makes the reply carry the new row, and its id is what
    // the callback receives.
    EXPECT_EQ(sent(0).header("Prefer"), "return=representation");
    EXPECT_EQ(bodyOf(sent(0)), json::array({{{"app_name", "Chat"}, {"trigger_kind", "foreground_grace"}, {"device", "mac"}, {"page_kind", "feed"}, {"catch_class", "distractor"}}}));
    // The retry keeps only the three base fields.
    EXPECT_EQ(bodyOf(sent(1)), json::array({{{"app_name", "Chat"}, {"trigger_kind", "foreground_grace"}, {"device", "mac"}}}));

    http.enqueue(400, kUnknownColumn);
    http.enqueue(400, kUnknownColumn);
    supa->insertDrift(drift(), "t", [&](auto id) { ids.push_back(std::move(id)); });
    queue.runUntilIdle();
    http.enqueue(400, R"({"code":"PGRST100"})");
    supa->insertDrift(drift(), "t", [&](auto id) { ids.push_back(std::move(id)); });
    queue.runUntilIdle();
    EXPECT_EQ(http.requests().size(), 5u); // no third attempt, no retry without the marker
    EXPECT_EQ(ids, (std::vector<std::optional<std::string>>{"d1", std::nullopt, std::nullopt}));
}

TEST_F(BackendTest, ADriftCloseDropsOnlyTheRescueWord)
{
    std::vector<bool> closed;
    const WallTime end = WallTime(milliseconds(1767258000000));
    http.enqueue(400, kUnknownColumn);
    http.enqueue(204, "");
    // After the id come the end time, 42 seconds, nudge level 2, the resolution and an optional
    // rescue word.
    supa->updateDrift("d1", end, 42, 2, "returned", "page", "t", [&](bool ok) { closed.push_back(ok); });
    http.enqueue(400, kUnknownColumn);
    supa->updateDrift("d2", end, 42, 2, "returned", std::nullopt, "t", [&](bool ok) { closed.push_back(ok); });
    queue.runUntilIdle();

    // Three requests for two closes: only the close that carries a rescue has something to drop
    // and is sent again, while the other fails on its first refusal.
    ASSERT_EQ(http.requests().size(), 3u);
    EXPECT_EQ(sent(0).method, "PATCH");
    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/drift_events?id=eq.d1");
    EXPECT_EQ(bodyOf(sent(0)),
        json({{"ended_at", "2026-01-01T09:00:00.000Z"}, {"duration_seconds", 42}, {"nudge_level", 2}, {"resolution", "returned"}, {"rescue", "page"}}));
    EXPECT_FALSE(bodyOf(sent(1)).contains("rescue"));
    EXPECT_EQ(closed, (std::vector<bool>{true, false}));
}

TEST_F(BackendTest, SessionActivityFallsBackToTheWindow)
{
    std::vector<std::vector<SupabaseClient::ActivityRow>> reads;
    http.enqueue(200, R"([{"ext_id":"a","started_at":"s","ended_at":"e","idle_ms":5}])");
    supa->fetchSessionActivity("s1", "2026-01-01T09:00:00.000Z", "2026-01-01T10:00:00.000Z", "t", [&](auto rows) { reads.push_back(std::move(rows)); });
    queue.runUntilIdle();
    // An empty session read leads to a second query by time window.
    http.enqueue(200, "[]");
    http.enqueue(200, R"([{"started_at":"s","ended_at":"e"},{"started_at":"s2","ended_at":"e2"}])");
    supa->fetchSessionActivity("s2", "2026-01-01T09:00:00.000Z", "2026-01-01T10:00:00.000Z", "t", [&](auto rows) { reads.push_back(std::move(rows)); });
    queue.runUntilIdle();

    ASSERT_EQ(http.requests().size(), 3u);
    EXPECT_EQ(ServerQuery::of(sent(0).url).valuesOf("session_id"), std::vector<std::string>{"eq.s1"});
    const auto window = ServerQuery::of(sent(2).url);
    // A row overlaps the window when it starts before the window ends and ends after it starts, so
    // rows crossing either edge are kept; the session filter is dropped.
    EXPECT_EQ(window.valuesOf("started_at"), std::vector<std::string>{"lt.2026-01-01T10:00:00.000Z"});
    EXPECT_EQ(window.valuesOf("ended_at"), std::vector<std::string>{"gt.2026-01-01T09:00:00.000Z"});
    EXPECT_EQ(window.valuesOf("session_id"), std::vector<std::string>{});
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].size(), 1u);
    EXPECT_EQ(reads[0][0].idle_ms, 5);
    EXPECT_EQ(reads[1].size(), 2u);
}

TEST_F(BackendTest, MacOpensKeepOnlyWholeNumbers)
{
    std::vector<std::int64_t> minutes;
    // 412, +7 and -30 are kept as whole numbers with an optional sign; empty, non-numeric and
    // missing values are each skipped rather than voiding the list.
    http.enqueue(200, R"([{"minutes":"412"},{"minutes":"+7"},{"minutes":"-30"},{"minutes":""},{"minutes":"abc"},{}])");
    supa->fetchMacOpens("2026-01-01T00:00:00Z", "t", [&](auto m) { minutes = std::move(m); });
    queue.runUntilIdle();
    // The colons of the start time arrive percent-encoded as %3A, and at most 14 rows come back,
    // newest first.
    EXPECT_EQ(pathOf(sent()), "/rest/v1/events?select=minutes:props-%3E%3EminutesFromMidnight&name=eq.mac_opened&at=gte.2026-01-01T00%3A00%3A00Z&order=at.desc&limit=14");
    EXPECT_EQ(minutes, (std::vector<std::int64_t>{412, 7, -30}));
}

TEST_F(BackendTest, ProductEventsCarryTheProgramVersion)
{
    // The zone sits three and a half hours behind UTC, so 03:35 UTC is 00:05 local, which gives
    // minutesFromMidnight 5 and tzOffsetMinutes -210.
    TimeZoneGuard zone("<-0330>3:30");
    queue.setWallTime(*ISO::date("2026-01-01T03:35:00.000Z")); // 00:05 local
    supa->recordMacOpened("u1", "2026-01-01", "t", [](bool) {});
    // The caller's appVersion is replaced by the program version, and the other props pass through
    // unchanged; no runUntilIdle is needed because requests are recorded when the calls are made.
    supa->recordEvent("u1", "mac_first_launch", {{"appVersion", "0.0.0"}, {"n", 1}}, "t", [](bool) {});
    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/events");
    EXPECT_EQ(sent(0).header("Prefer"), "return=minimal");
    EXPECT_EQ(bodyOf(sent(0)), json::array({{{"user_id", "u1"}, {"name", "mac_opened"},
                                   {"props", {{"dayKey", "2026-01-01"}, {"minutesFromMidnight", 5}, {"tzOffsetMinutes", -210}, {"appVersion", ZELKOR_VERSION}}}}}));
    EXPECT_EQ(bodyOf(sent(1))[0]["props"], json({{"appVersion", ZELKOR_VERSION}, {"n", 1}}));
}

TEST_F(BackendTest, ConsumingARemoteActionStampsIt)
{
    std::optional<bool> ok;
    http.enqueue(204, "");
    supa->consumeRemoteAction("ra1", "opened", "t", [&](bool b) { ok = b; });
    queue.runUntilIdle();
    EXPECT_EQ(sent().method, "PATCH");
    EXPECT_EQ(pathOf(sent()), "/rest/v1/remote_actions?id=eq.ra1");
    EXPECT_EQ(bodyOf(sent()), json({{"consumed_at", "2026-01-01T09:00:00.000Z"}, {"result", "opened"}}));
    EXPECT_EQ(ok, true);
}
