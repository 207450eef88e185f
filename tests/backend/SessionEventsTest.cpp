/*
 * Tests how stuck time is added up from session events, and how the client's session-event reads
 * and writes build their queries and decode their replies. StuckSpanTest drives the pure walk
 * stuckSpan with event lists made by the events helper. The BackendTest cases queue fake replies
 * on http, make several calls, and then run the queue so that the replies reach the callbacks in
 * order. Most reads are checked three ways: a good reply, an empty reply and a failed reply. A
 * failure comes back as an empty optional, while an empty result comes back as a zero or default
 * value.
 */
#include "BackendFixture.h"

using nlohmann::json;
using namespace std::chrono;
using Span = SupabaseClient::SpanEvent;

namespace {

// A null type or time leaves that field of the Span unset, so the walk can be shown events that
// lack a field.
std::vector<Span> events(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<Span> out;
    for (auto [type, ms] : list) {
        Span span;
        if (type) span.type = type;
        if (ms) span.ms = ms;
        out.push_back(span);
    }
    return out;
}

// totalMs is the sum of the closed stuck spans. openSince is set only when a report_stuck is still
// open at the end of the list.
struct SpanCase {
    const char* name;
    std::vector<Span> events;
    double totalMs;
    std::optional<WallTime> openSince;
};
void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.name; }

class StuckSpanTest : public ::testing::TestWithParam<SpanCase> {};

} // namespace

TEST_P(StuckSpanTest, AddsUpTheClosedSpans)
{
    const auto span = SupabaseClient::stuckSpan(GetParam().events);
    EXPECT_DOUBLE_EQ(span.totalMs, GetParam().totalMs);
    EXPECT_EQ(span.openSince, GetParam().openSince);
}

// In ClosedSpans the report at 10 opens a span, and the second report at 50 does not restart it.
// context_resumed at 610 closes it: 600. end_session at 700 finds nothing open. The report at 900
// is closed by abandon at 930: 30. The total is 630. CloseBeforeStart shows that interrupt closes
// the span without adding a negative time. A time with a leading blank, a word, or a missing time
// or type is skipped entirely.
INSTANTIATE_TEST_SUITE_P(Walks, StuckSpanTest,
    ::testing::Values(
        SpanCase{"ClosedSpans",
            events({{"report_stuck", "10"}, {"report_stuck", "50"}, {"context_resumed", "610"}, {"end_session", "700"}, {"report_stuck", "900"},
                {"abandon", "930"}}),
            630, std::nullopt},
        SpanCase{"StillStuck",
            events({{"report_stuck", "10"}, {"report_stuck", "50"}, {"context_resumed", "610"}, {"end_session", "700"}, {"report_stuck", "900"},
                {"abandon", "930"}, {"report_stuck", "940"}}),
            630, WallTime(milliseconds(940))},
        SpanCase{"CloseBeforeStartAddsNothing", events({{"report_stuck", "500"}, {"interrupt", "400"}}), 0, std::nullopt},
        SpanCase{"UnreadableTimesAreSkipped", events({{"report_stuck", " 10"}, {"report_stuck", "ten"}, {"report_stuck", nullptr}, {nullptr, "5"}}), 0,
            std::nullopt},
        SpanCase{"Empty", {}, 0, std::nullopt}));

// The three replies give 30 (report_stuck at 10 closed by sync_failed at 40), 0 for no events, and
// an empty optional for the 500. %3E encodes >, so the select reads type and at out of the event
// column as text.
TEST_F(BackendTest, StuckSpanReadTellsAFailedRead)
{
    std::vector<std::optional<SupabaseClient::StuckSpan>> spans;
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{{200, R"([{"type":"report_stuck","ms":"10"},{"type":"sync_failed","ms":"40"}])"}, {200, "[]"}, {500, ""}}) {
        http.enqueue(status, body);
        supa->fetchStuckSpan("s1", "t", [&](auto span) { spans.push_back(std::move(span)); });
    }
    queue.runUntilIdle();
    EXPECT_EQ(pathOf(sent()), "/rest/v1/session_events?select=type:event-%3E%3Etype,ms:event-%3E%3Eat&session_id=eq.s1&order=at.asc,seq.asc&limit=200");
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0]->totalMs, 30);
    EXPECT_EQ(spans[1]->totalMs, 0);
    EXPECT_FALSE(spans[2]);
}

// An empty reply means no mac events yet and gives 0. A row without seq counts as a failed read,
// the same as a 500, rather than as zero.
TEST_F(BackendTest, HighestSequenceReportsAFailureAsItsOwnOutcome)
{
    std::vector<std::optional<std::int64_t>> seqs;
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{{200, R"([{"seq":7}])"}, {200, "[]"}, {200, R"([{"device":"mac"}])"}, {500, ""}}) {
        http.enqueue(status, body);
        supa->fetchMaxMacSeq("s1", "t", [&](auto seq) { seqs.push_back(seq); });
    }
    queue.runUntilIdle();
    EXPECT_EQ(pathOf(sent()), "/rest/v1/session_events?select=seq&session_id=eq.s1&device=eq.mac&order=seq.desc&limit=1");
    EXPECT_EQ(seqs, (std::vector<std::optional<std::int64_t>>{7, 0, std::nullopt, std::nullopt}));
}

// The time is given both as the number inside the event and as the row's own at column. The row's
// column holds the 250 milliseconds after the epoch written as an ISO string.
TEST_F(BackendTest, SessionEventInsertSendsOneRowWithAnIsoTime)
{
    std::optional<bool> ok;
    http.enqueue(201, "");
    supa->insertSessionEvent("sev_mac_1", "s1", 4, {{"type", "pause"}, {"at", 250}}, 250, "t", [&](bool b) { ok = b; });
    queue.runUntilIdle();
    EXPECT_EQ(sent().method, "POST");
    EXPECT_EQ(pathOf(sent()), "/rest/v1/session_events");
    EXPECT_EQ(sent().header("Prefer"), "return=minimal");
    EXPECT_EQ(bodyOf(sent()), json::array({{{"id", "sev_mac_1"}, {"session_id", "s1"}, {"seq", 4}, {"device", "mac"},
                                  {"event", {{"type", "pause"}, {"at", 250}}}, {"at", "1970-01-01T00:00:00.250Z"}}}));
    EXPECT_EQ(ok, true);
}

// Requests 0 to 2 are the context reads, 3 to 5 the restrict reads and 6 to 7 the copy reads, so
// sent(3) and sent(6) are the first of each group. A restrict_list given as text makes the whole
// context row fail to decode. A null or absent restrict reads as an empty list, and a row without
// copy reads as an empty string. The restrict select uses a single %3E so that the list keeps its
// JSON form.
TEST_F(BackendTest, SessionRulesReadTheirFirstRow)
{
    std::vector<std::optional<SupabaseClient::SessionContext>> contexts;
    for (const char* reply : {R"([{"session_id":"s1","user_id":"u1"}])", R"([{"session_id":"s1","restrict_list":"x"}])", "[]"}) {
        http.enqueue(200, reply);
        supa->fetchSessionContext("u1", "t", [&](auto c) { contexts.push_back(std::move(c)); });
    }
    std::vector<std::optional<std::vector<std::string>>> lists;
    for (const char* reply : {R"([{"restrict":["x.com"]}])", R"([{"restrict":null}])", "[]"}) {
        http.enqueue(200, reply);
        supa->fetchSessionRestrict("u1", "t", [&](auto l) { lists.push_back(std::move(l)); });
    }
    std::vector<std::optional<std::string>> copies;
    for (const char* reply : {R"([{"copy":"Back to it."}])", R"([{}])"}) {
        http.enqueue(200, reply);
        supa->fetchSessionBlockCopy("u1", "t", [&](std::optional<std::string> c) { copies.push_back(std::move(c)); });
    }
    // A failed read is told apart from an empty one.
    http.enqueue(500, "{}");
    supa->fetchSessionRestrict("u1", "t", [&](auto l) { lists.push_back(std::move(l)); });
    http.enqueue(500, "{}");
    supa->fetchSessionBlockCopy("u1", "t", [&](std::optional<std::string> c) { copies.push_back(std::move(c)); });
    queue.runUntilIdle();

    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/session_context?select=*&user_id=eq.u1");
    EXPECT_EQ(pathOf(sent(3)), "/rest/v1/profiles?select=restrict:app_state-%3EsessionRestrict&id=eq.u1");
    EXPECT_EQ(pathOf(sent(6)), "/rest/v1/profiles?select=copy:app_state-%3E%3EsessionBlockCopy&id=eq.u1");
    ASSERT_EQ(contexts.size(), 3u);
    ASSERT_TRUE(contexts[0]);
    EXPECT_EQ(contexts[0]->session_id, "s1");
    EXPECT_FALSE(contexts[0]->restrict_list || contexts[0]->block_copy);
    EXPECT_FALSE(contexts[1] || contexts[2]);
    using List = std::optional<std::vector<std::string>>;
    EXPECT_EQ(lists, (std::vector<List>{List{{"x.com"}}, List{std::vector<std::string>{}}, List{std::vector<std::string>{}}, std::nullopt}));
    EXPECT_EQ(copies, (std::vector<std::optional<std::string>>{"Back to it.", "", std::nullopt}));
}

// Only a numeric at is accepted. The same event with an ISO string time gives an empty optional.
TEST_F(BackendTest, LatestEventNeedsANumericTime)
{
    std::vector<std::optional<SupabaseClient::LatestEvent>> latest;
    for (const char* reply : {R"([{"device":"phone","type":"pause","at":1767258000000}])", R"([{"device":"phone","type":"pause","at":"2026-01-01T09:00:00.000Z"}])"}) {
        http.enqueue(200, reply);
        supa->fetchLatestSessionEvent("s1", "t", [&](auto e) { latest.push_back(std::move(e)); });
    }
    queue.runUntilIdle();
    EXPECT_EQ(pathOf(sent()), "/rest/v1/session_events?select=device,type:event-%3E%3Etype,at&session_id=eq.s1&order=at.desc,seq.desc&limit=1");
    ASSERT_TRUE(latest[0]);
    EXPECT_EQ(latest[0]->device, "phone");
    EXPECT_EQ(latest[0]->at, 1767258000000.0);
    EXPECT_FALSE(latest[1]);
}
