/*
 * Tests computeInsights, which turns history session rows and drift rows into the Insights
 * figures, always against the fixed instant kNow. The cases cover the empty result, the takeaway
 * wording and readiness rules, and how rows are sorted into outcomes, weeks, modes and drift
 * sources. The two helpers build minimal rows, so each case sets only the fields it tests.
 */
#include "TimeZoneGuard.h"
#include "history/Insights.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Every row's start is placed a number of days before this one instant, so the week buckets come
// out the same on every run.
const WallTime kNow = WallTime(std::chrono::seconds(1'773'000'000));

// The start is kNow minus daysAgo days, in milliseconds, stored as a decimal string. The end is
// 1,800,000 ms (30 minutes) after the start. For example, daysAgo 1 gives a start 86,400,000 ms
// before kNow. Every row has the id "s".
SupabaseClient::HistorySession insightsRow(double daysAgo, std::optional<std::string> outcome, std::string state = "completed",
    std::optional<std::string> mode = std::nullopt)
{
    SupabaseClient::HistorySession row;
    row.id = "s";
    row.state = std::move(state);
    row.outcome = std::move(outcome);
    row.mode = std::move(mode);
    const double startMs = (1'773'000'000 - daysAgo * 86'400) * 1000;
    row.actual_start_ms = std::to_string(static_cast<long long>(startMs));
    row.actual_end_ms = std::to_string(static_cast<long long>(startMs + 1'800'000));
    return row;
}

// Builds a drift row with only the detail, app, duration and device set. The tests reach the
// source naming through the detail, the app and the device.
SupabaseClient::DriftRow drift(std::optional<std::string> detail, std::optional<std::int64_t> seconds, std::optional<std::string> app = std::nullopt,
    std::optional<std::string> device = std::nullopt)
{
    SupabaseClient::DriftRow row;
    row.id = "d";
    row.detail = std::move(detail);
    row.app_name = std::move(app);
    row.duration_seconds = seconds;
    row.device = std::move(device);
    return row;
}

TEST(InsightsTest, NoRowsGiveTheEmptyPicture)
{
    const auto data = computeInsights({}, {}, kNow);
    EXPECT_EQ(data.sessionsRun, 0);
    EXPECT_EQ(data.completionRate, 0);
    ASSERT_EQ(data.outcomes.size(), 4u);
    EXPECT_EQ(data.weeks.size(), 4u);
    EXPECT_TRUE(data.byMode.empty() && data.driftSources.empty());
    EXPECT_EQ(data.topDriftSource, std::nullopt);
    EXPECT_EQ(data.takeaway, "No finished sessions in the last 30 days yet. Start one and Zelkor will begin learning your patterns.");
    EXPECT_FALSE(data.personalizationReady);
}

TEST(InsightsTest, TakeawaysAndReadinessByTheirRows)
{
    TimeZoneGuard zone("UTC0");
    struct Row {
        const char* name;
        std::vector<SupabaseClient::HistorySession> history;
        std::vector<SupabaseClient::DriftRow> drifts;
        const char* takeaway;
    };
    // Builds total rows. Row i lies i % 3 + 1 days back, so the rows cover 1, 2 and 3 days back.
    // The first moving rows are completed and the rest abandoned. With five or more rows this
    // clears readiness, as the expected texts show.
    const auto ready = [](int moving, int total) {
        std::vector<SupabaseClient::HistorySession> rows;
        for (int i = 0; i < total; ++i) rows.push_back(insightsRow(i % 3 + 1, i < moving ? "completed" : "abandoned"));
        return rows;
    };
    // The percentages are rounded: 1 of 8 is 12.5% and shows as 13, while 1 of 9 is 11.1% and
    // shows as 11. Drift minutes are whole minutes taken from seconds: 600 s gives 10m, 60 s gives
    // 1m and 59 s adds nothing. Two rows with the same detail are counted as one source met twice.
    const Row rows[] = {
        {"1 of 8 rounds to 13", ready(1, 8), {}, "1 of 8 sessions moved the work (13%)."},
        {"1 of 9 is 11", ready(1, 9), {}, "1 of 9 sessions moved the work (11%)."},
        {"one long drift", ready(5, 5), {drift("Reddit", 600)}, "5 of 5 sessions moved the work (100%). 10m of drift caught."},
        {"a source met twice", ready(5, 5), {drift("Reddit", 1), drift("Reddit", 2)},
            "5 of 5 sessions moved the work (100%). Reddit pulled you off most, 2 times."},
        {"59 s add nothing", ready(5, 5), {drift("A", 59)}, "5 of 5 sessions moved the work (100%)."},
        {"60 s add a minute", ready(5, 5), {drift("A", 60)}, "5 of 5 sessions moved the work (100%). 1m of drift caught."},
        {"five on two days", {insightsRow(1, "completed"), insightsRow(1, "completed"), insightsRow(2, "completed"), insightsRow(2, "completed"),
                                 insightsRow(2, "completed")},
            {}, "5 sessions recorded. On 2 days. Zelkor looks for 3 different days before it calls something a pattern."},
        {"four on four days", {insightsRow(1, "completed"), insightsRow(2, "completed"), insightsRow(3, "completed"), insightsRow(4, "completed")}, {},
            "4 sessions recorded. Zelkor looks for 5 across 3 different days before it calls something a pattern."},
        {"stopped never counts for readiness", {insightsRow(1, "stopped")}, {},
            "0 sessions recorded. Zelkor looks for 5 across 3 different days before it calls something a pattern."},
    };
    // Each row's name is streamed into the failure message, so a failing row is identified.
    for (const auto& row : rows) EXPECT_EQ(computeInsights(row.history, row.drifts, kNow).takeaway, row.takeaway) << row.name;
}

TEST(InsightsTest, BucketsModesWeeksAndSources)
{
    // The start "x" cannot be read as milliseconds. This row is completed, yet outcomes[0] stays
    // at 1 below, so it counts nowhere.
    auto undated = insightsRow(1, "completed");
    undated.actual_start_ms = "x";
    // Of the four sessions, three are counted: the contract row 28 days back, the row at now with
    // an empty outcome, and the missed row with no outcome. Rows without a mode are grouped as
    // guard, which is why byMode is guard 2 and contract 1. The six drift rows make five sources.
    const auto data = computeInsights(
        {insightsRow(28, "completed", "completed", "contract"), insightsRow(0, ""), insightsRow(3, std::nullopt, "missed"), undated},
        {drift("Detail", 30, "App", "phone"), drift("Detail", 30, "App"), drift(std::nullopt, std::nullopt), drift("a", 1), drift("b", 1), drift("c", 1)},
        kNow);
    EXPECT_EQ(data.sessionsRun, 3);
    EXPECT_EQ(data.outcomes[0].count, 1);
    EXPECT_EQ(data.outcomes[2].count, 1) << "an empty outcome lets go";
    EXPECT_EQ(data.outcomes[3].count, 1) << "no outcome: by state";
    EXPECT_EQ(data.weeks[0].sessions, 1) << "exactly 28 days back is week 0";
    EXPECT_EQ(data.weeks[3].sessions, 1) << "the one at now is in no week";
    // Only the row at now and the row 3 days back fall inside the current week.
    EXPECT_EQ(data.sessionsThisWeek, 2);
    EXPECT_EQ(data.byMode, (std::vector<InsightsData::ModeCount>{{"guard", 2}, {"contract", 1}}));
    EXPECT_EQ(data.driftSources.size(), 5u);
    EXPECT_EQ(data.driftCount, 6);
    EXPECT_EQ(data.driftSources[0].name, "App") << "phone by its app; ties by name";
    // A drift row with neither a detail nor an app gets this fallback name.
    EXPECT_EQ(Insights::driftSourceName(drift(std::nullopt, 1)), "Something");
}

} // namespace
