/*
 * Tests the panel loaders in two ways: pure table checks on their static helpers, and fixture
 * tests that run the loaders over the account fixture's routed HTTP on a virtual-time queue. The
 * tables pin down how drift rows in a window are counted, timed and named, and which queued
 * activity a session close-out takes. The fixture tests check that a loader sends nothing when it
 * lacks a start or a closed window, how an end bounds the drift read, and that a failed or refused
 * request reaches the caller as nullopt rather than as an empty value.
 */
#include "../account/AccountFixture.h"
#include "FakeBrowserCatalog.h"
#include "panel/PanelLoaders.h"
#include "platform/PercentEncoding.h"
#include "platform/ISO.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Builds a drift row with a fixed id. The defaults give a named subject, no resolution and a start
// with a millisecond fraction, so each table case only spells out what it tests.
SupabaseClient::DriftRow driftRow(std::optional<std::int64_t> seconds, std::optional<std::string> detail = "Reddit",
    std::optional<std::string> resolution = std::nullopt, std::optional<std::string> startedAt = "2026-03-04T10:00:00.000Z")
{
    SupabaseClient::DriftRow row;
    row.id = "d";
    row.detail = std::move(detail);
    row.duration_seconds = seconds;
    row.resolution = std::move(resolution);
    row.started_at = std::move(startedAt);
    return row;
}

TEST(PanelLoadersRulesTest, DriftsInAWindowAreCountedByTheirRules)
{
    using Rows = std::vector<SupabaseClient::DriftRow>;
    // One drift case: the rows, an optional window end, and the expected count, fast count, median
    // seconds and distinct subjects.
    struct Row {
        const char* name;
        Rows rows;
        std::optional<WallTime> to;
        int count;
        int fast;
        std::optional<double> median;
        std::vector<std::string> subjects;
    };
    // The end used by the cases that test dropping by time. Cases with an empty end are summarised
    // with no upper bound.
    const auto end = ISO::date("2026-03-04T12:00:00.000Z");
    // Worked figures from the first case: durations 30, 90, 150 and 400 give a median of (90 +
    // 150) / 2 = 120, and only 30 and 90 lie below 120, so fast is 2. With an odd count the middle
    // value is the median. A for_work or rescued resolution drops a row from every figure, while
    // returned still counts. A start without a fraction is dropped only when an end is given.
    const Row rows[] = {
        {"even count", {driftRow(30), driftRow(90), driftRow(150), driftRow(400)}, {}, 4, 2, 120.0, {"Reddit"}},
        {"odd count", {driftRow(30), driftRow(90), driftRow(150)}, {}, 3, 2, 90.0, {"Reddit"}},
        {"exactly 120 is not fast", {driftRow(120)}, {}, 1, 0, 120.0, {"Reddit"}},
        {"for work and rescued count nowhere", {driftRow(30, "A", "for_work"), driftRow(30, "B", "rescued"), driftRow(30, "C", "returned")}, {}, 1, 1,
            30.0, {"C"}},
        {"no duration counts but has no time", {driftRow(std::nullopt)}, {}, 1, 0, std::nullopt, {"Reddit"}},
        {"with an end a time without fraction is dropped", {driftRow(30, "A", {}, "2026-03-04T10:00:00Z")}, end, 0, 0, std::nullopt, {}},
        {"without an end it counts", {driftRow(30, "A", {}, "2026-03-04T10:00:00Z")}, {}, 1, 1, 30.0, {"A"}},
        {"after the end is dropped", {driftRow(30, "A", {}, "2026-03-04T12:00:00.001Z")}, end, 0, 0, std::nullopt, {}},
        {"subjects trimmed, once, empty detail names none", {driftRow(1, " Mail "), driftRow(1, "Mail"), driftRow(1, ""), driftRow(1, std::nullopt)}, {}, 4, 4,
            1.0, {"Mail"}},
    };
    for (const auto& row : rows) {
        // summarise is static, so each case runs with no network, queue or fixture.
        const auto summary = PanelLoaders::summarise(row.rows, row.to);
        EXPECT_EQ(summary.count, row.count) << row.name;
        EXPECT_EQ(summary.fast, row.fast) << row.name;
        EXPECT_EQ(summary.medianSec, row.median) << row.name;
        EXPECT_EQ(summary.subjects, row.subjects) << row.name;
    }
}

// Builds a queued Mac event whose app name equals its ext id, so the test can tell from a
// segment's app name which event produced it.
ActivityEvent queuedEvent(const std::string& extId, std::optional<std::string> sessionId, const std::string& start, const std::string& end)
{
    ActivityEvent event;
    event.ext_id = extId;
    event.device = "mac";
    event.started_at = start;
    event.ended_at = end;
    event.app_name = extId;
    event.session_id = std::move(sessionId);
    return event;
}

TEST(PanelLoadersRulesTest, TheCloseOutTakesOnlyItsSessionsQueuedActivity)
{
    // A one-hour window in fractional milliseconds. Both strings carry a fraction, so the optional
    // results are present.
    const double from = *PanelLoaders::fractionalMs("2026-03-04T10:00:00.000Z");
    const double to = *PanelLoaders::fractionalMs("2026-03-04T11:00:00.000Z");
    // uploaded is already sent and listed as such below. The s2 event belongs to another session.
    // The first unlabelled event straddles the window end and the second lies wholly after it. The
    // last has a start with no fraction.
    const std::vector<ActivityEvent> queued{
        queuedEvent("uploaded", "s1", "2026-03-04T10:10:00.000Z", "2026-03-04T10:20:00.000Z"),
        queuedEvent("mine", "s1", "2026-03-04T10:20:00.000Z", "2026-03-04T10:30:00.000Z"),
        queuedEvent("other session", "s2", "2026-03-04T10:30:00.000Z", "2026-03-04T10:40:00.000Z"),
        queuedEvent("unlabelled, overlapping", std::nullopt, "2026-03-04T10:50:00.000Z", "2026-03-04T11:10:00.000Z"),
        queuedEvent("unlabelled, outside", std::nullopt, "2026-03-04T11:10:00.000Z", "2026-03-04T11:20:00.000Z"),
        queuedEvent("no fraction", "s1", "2026-03-04T10:40:00Z", "2026-03-04T10:45:00.000Z"),
    };
    // Only not-yet-uploaded events of s1, or with no session, that overlap the window and have
    // parseable times are expected to survive.
    const auto segments = PanelLoaders::queuedSegments(queued, {"uploaded"}, "s1", from, to);
    std::vector<std::string> names;
    for (const auto& segment : segments) names.push_back(*segment.appName);
    EXPECT_EQ(names, (std::vector<std::string>{"mine", "unlabelled, overlapping"}));
    ASSERT_EQ(segments.size(), 2u);
    // The unlabelled event runs to 11:10, past the 11:00 end, so its segment is cut back to the
    // window end.
    EXPECT_EQ(segments[1].endedAt, to) << "clipped to the window";
}

// Fixture tests on the account fixture's routed HTTP and virtual queue; the loaders share that
// queue and its clock.
class PanelLoadersTest : public AccountFixture {
protected:
    FakeBrowserCatalog browsers;
    std::shared_ptr<PanelLoaders> loaders = std::make_shared<PanelLoaders>(*calls, *supa, *gate, browsers, queue, queue.clock());
    std::vector<std::string> logged;

    void SetUp() override
    {
        AccountFixture::SetUp();
        // Captures log lines so a test can check that a load reported itself.
        loaders->hooks.log = [this](const std::string& line) { logged.push_back(line); };
    }
};

TEST_F(PanelLoadersTest, DriftsWithoutAStartAskNothingAndAnEndBoundsTheRead)
{
    signInAs("u1");
    // Request count before the call. An equal count afterwards means the loader sent nothing.
    const auto before = http.requests().size();
    std::optional<PanelLoaders::DriftSummary> summary;
    // With no start, the loader answers an empty summary without asking the server.
    loaders->driftsIn(std::nullopt, std::nullopt, [&](auto s) { summary = s; });
    queue.runUntilIdle();
    EXPECT_EQ(summary, PanelLoaders::DriftSummary{});
    EXPECT_EQ(http.requests().size(), before);

    // Routes an empty list so the bounded read succeeds; only the request path is checked.
    route("GET", "/rest/v1/drift_events", 200, "[]");
    loaders->driftsIn(queue.now() - 1h, queue.now(), [](auto) {});
    queue.runUntilIdle();
    // The query is percent-encoded on the wire, so it is decoded before searching for the gte and
    // lte filters. If decoding fails, value_or leaves an empty string and both finds fail.
    const auto path = PercentEncoding::decode(pathOf(http.lastRequest())).value_or("");
    EXPECT_NE(path.find("started_at=gte."), std::string::npos) << path;
    EXPECT_NE(path.find("started_at=lte." + ISO::fmt(queue.now())), std::string::npos) << path;
}

TEST_F(PanelLoadersTest, LearningLoadersTellAFailureFromAnAnswer)
{
    signInAs("u1");
    // The brain function refuses this action with a 404 and an error body.
    routeBrain("set_policy_enabled", 404, R"({"error":"not found"})");
    std::optional<std::optional<PanelModel::Policies>> answer;
    loaders->setPolicyEnabled("p1", false, [&](auto policies) { answer = policies; });
    queue.runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt) << "a refused switch is a failure, not an empty list";
    // Read from the last request sent to the brain function: enabled must be a JSON boolean false.
    EXPECT_EQ(bodyOf(sentTo("/functions/v1/brain").back())["enabled"], json(false)) << "a JSON false";

    // report.sessions in the answer is expected to fill PanelWeekly::sessions.
    routeBrain("get_weekly", 200, R"({"text":"Week","report":{"sessions":2}})");
    std::optional<PanelWeekly> weekly;
    loaders->loadWeekly([&](auto w) { weekly = w; });
    queue.runUntilIdle();
    ASSERT_TRUE(weekly);
    EXPECT_EQ(weekly->sessions, 2);
    EXPECT_NE(std::find(logged.begin(), logged.end(), "weekly report loaded"), logged.end());
}

TEST_F(PanelLoadersTest, ARecapWithoutAWindowAsksNothing)
{
    signInAs("u1");
    const auto before = http.requests().size();
    std::vector<std::optional<std::string>> answers;
    // A set-aside entry has no session window, and a session with a start but no end has no closed
    // one. Both are answered without a request.
    LedgerData::Entry aside{.id = "aside_c1", .kind = LedgerData::Entry::SetAside{}};
    LedgerData::Entry unended{.id = "s1", .kind = LedgerData::Entry::Session{"completed"}, .startMs = 1000.0};
    loaders->loadLedgerRecap(aside, [&](auto line) { answers.push_back(line); });
    loaders->loadLedgerRecap(unended, [&](auto line) { answers.push_back(line); });
    // Checked before the queue runs, so both answers came back synchronously.
    EXPECT_EQ(answers.size(), 2u) << "answered at once";
    queue.runUntilIdle();
    EXPECT_EQ(http.requests().size(), before);
}

TEST_F(PanelLoadersTest, TheRecordKeepsEachSessionsEnd)
{
    signInAs("u1");
    // Start and end arrive as strings of epoch milliseconds. The end is 1'800'000 ms, 30 minutes,
    // after the start.
    route("GET", "/rest/v1/sessions", 200,
        R"([{"id":"s1","state":"completed","outcome":"completed","actual_start_ms":"1772618400000","actual_end_ms":"1772620200000","commitment_id":"c1"}])");
    // The entry's title comes from this commitment, joined through commitment_id c1.
    route("GET", "/rest/v1/commitments", 200, R"([{"id":"c1","title":"Essay"}])");
    std::optional<LedgerData> ledger;
    loaders->loadLedger([&](auto l) { ledger = l; });
    queue.runUntilIdle();
    ASSERT_TRUE(ledger);
    ASSERT_EQ(ledger->days.size(), 1u);
    const auto& entry = ledger->days[0].entries.at(0);
    EXPECT_EQ(entry.title, "Essay");
    EXPECT_EQ(entry.endMs, 1772620200000.0);

    // A failing sessions read must reach the caller as nullopt, so the panel can tell it apart
    // from a user with no sessions.
    routeFailure("GET", "/rest/v1/sessions");
    std::optional<std::optional<LedgerData>> failed;
    loaders->loadLedger([&](auto l) { failed = l; });
    queue.runUntilIdle();
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, std::nullopt) << "a failed read is not an empty record";
}

} // namespace
