/*
 * Checks InsightsPaneLook::describe, which turns the loading flags, an optional insights record, a
 * learned rhythm, a recommendation and the weekly and monthly reports into a description of what
 * the insights pane shows. lookInsights builds a record with zeroed outcomes, one drift source
 * when there are drifts, and four weeks whose last one holds every session. eligible() adds
 * personalizationReady, which gates both the pattern and the reports group. Each test changes one
 * input at a time and reads back the chosen block, charts, captions and text lines.
 */
#include "panel/InsightsPaneLook.h"

#include <gtest/gtest.h>

using namespace InsightsPaneLook;

namespace {

InsightsData lookInsights(int sessionsRun, int driftCount, int driftMinutes)
{
    InsightsData insights;
    insights.sessionsRun = sessionsRun;
    insights.sessionsThisWeek = sessionsRun;
    insights.driftCount = driftCount;
    insights.driftMinutes = driftMinutes;
    // A drift source exists only when driftCount is positive, so a count of 0 leaves the source
    // list empty.
    if (driftCount > 0) insights.driftSources = {{"Slack", driftCount, driftMinutes}};
    insights.outcomes = {{"done", "Done", 0}, {"progress", "Progress", 0}, {"letgo", "Let go", 0}, {"missed", "Missed", 0}};
    insights.takeaway = "Most sessions moved the work.";
    for (int i = 0; i < 4; ++i) insights.weeks.push_back({i, WallTime{}, i == 3 ? sessionsRun : 0, 0});
    return insights;
}

Inputs eligible()
{
    Inputs in;
    in.insights = lookInsights(6, 2, 5);
    in.insights->personalizationReady = true;
    return in;
}

// Without a record the block depends on loadingInsights, loading text when idle and a spinner
// while loading; once a record exists the sheets show even during a reload.
TEST(InsightsPaneLookTest, TheBlockFollowsTheModel)
{
    Inputs none;
    EXPECT_EQ(describe(none).block, Block::loadingText);
    none.loadingInsights = true;
    EXPECT_EQ(describe(none).block, Block::spinner);
    Inputs some;
    some.insights = lookInsights(1, 0, 0);
    some.loadingInsights = true;
    EXPECT_EQ(describe(some).block, Block::sheets) << "a present record stays through later loads";
}

// Zero sessions put the pane in its collecting state, with no trend chart, no outcomes chart and
// no takeaway caption, while the drift summary still shows whenever driftCount is positive.
TEST(InsightsPaneLookTest, NoSessionsShowTheEmptyFormsAndTheDriftSheet)
{
    Inputs in;
    in.insights = lookInsights(0, 2, 5);
    const auto look = describe(in);
    EXPECT_TRUE(look.collecting);
    EXPECT_FALSE(look.trendChart) << "the placeholder line, without a legend";
    EXPECT_FALSE(look.outcomesChart);
    EXPECT_EQ(look.driftSummary, "2 drifts \u00B7 5m");
    EXPECT_EQ(look.takeawayCaption, std::nullopt);

    in.insights = lookInsights(0, 1, 3);
    EXPECT_EQ(describe(in).driftSummary, "1 drifts \u00B7 3m") << "the word stays plural";
    in.insights = lookInsights(0, 0, 0);
    EXPECT_EQ(describe(in).driftSummary, std::nullopt);
}

// movedCount adds the done and progress outcomes by key, not by position, so 2 + 1 = 3 in either
// order.
TEST(InsightsPaneLookTest, MovedCountsDoneAndProgressWhereverTheyStand)
{
    auto insights = lookInsights(7, 0, 0);
    insights.outcomes = {{"letgo", "Let go", 4}, {"progress", "Progress", 1}, {"missed", "Missed", 0}, {"done", "Done", 2}};
    EXPECT_EQ(movedCount(insights), 3);
    std::reverse(insights.outcomes.begin(), insights.outcomes.end());
    EXPECT_EQ(movedCount(insights), 3);
    Inputs in;
    in.insights = insights;
    const auto look = describe(in);
    EXPECT_FALSE(look.collecting);
    // Here the tiles carry 7 sessions run, 7 this week, 3 moved and a final 0, as this record has
    // no drifts.
    EXPECT_EQ(look.tiles, (Tiles{7, 7, 3, 0}));
    EXPECT_TRUE(look.trendChart);
    EXPECT_TRUE(look.outcomesChart);
    EXPECT_EQ(look.takeawayCaption, "Last 30 days");
}

// The pattern needs both personalizationReady and a learned rhythm; its topSource pairs the drift
// source's name with its count written as "2x", and is absent when there are no sources.
TEST(InsightsPaneLookTest, ThePatternNeedsReadinessAndARhythm)
{
    auto in = eligible();
    EXPECT_EQ(describe(in).pattern, std::nullopt) << "ready without a rhythm";
    in.learnedRhythm = "You focus best before noon.";
    const auto look = describe(in);
    ASSERT_TRUE(look.pattern);
    EXPECT_EQ(look.pattern->topSource, (std::pair<std::string, std::string>{"Slack", "2x"}));
    in.insights->personalizationReady = false;
    EXPECT_EQ(describe(in).pattern, std::nullopt) << "a rhythm without readiness";
    in.insights->personalizationReady = true;
    in.insights->driftSources.clear();
    EXPECT_EQ(describe(in).pattern->topSource, std::nullopt) << "no source row without sources";
}

// sentenceCase upper-cases the first letter and lower-cases the rest, month names included; full
// case mapping can turn one letter into two, as the sharp s becoming "SS" shows.
TEST(InsightsPaneLookTest, CaptionsReadInSentenceCase)
{
    EXPECT_EQ(sentenceCase("LAST 4 WEEKS"), "Last 4 weeks");
    EXPECT_EQ(sentenceCase("PULLED YOU AWAY MOST"), "Pulled you away most");
    EXPECT_EQ(sentenceCase("WHAT PULLED YOU OFF"), "What pulled you off");
    EXPECT_EQ(sentenceCase("In March, these happened"), "In march, these happened");
    EXPECT_EQ(sentenceCase(""), "");
    EXPECT_EQ(sentenceCase("\u00DF IST"), "SS ist") << "full case mapping may grow the first letter";
    EXPECT_EQ(sentenceCase("\u00C9T\u00C9"), "\u00C9t\u00E9");
    const auto look = describe(eligible());
    EXPECT_EQ(look.trendCaption, "Last 4 weeks");
    EXPECT_EQ(look.driftCaption, "What pulled you off");
}

// The reports group is a skeleton only when the record is eligible and the prose is loading;
// without eligibility it is none even while loading.
TEST(InsightsPaneLookTest, TheReportsGroupShowsOnlyWhenEligible)
{
    auto in = eligible();
    in.loadingProse = true;
    auto look = describe(in);
    EXPECT_EQ(look.reports, Reports::skeleton);
    EXPECT_EQ(look.suggestion, std::nullopt);

    in.insights->personalizationReady = false;
    EXPECT_EQ(describe(in).reports, Reports::none) << "loading but not eligible: not even the skeleton";

    in = eligible();
    in.recommendation = Learn::Recommendation{"r1", "Plan a break", "low", 0};
    in.weekly = PanelWeekly{"A good week"};
    // A recommendation and a weekly report give sheets, and a missing monthly report is simply
    // left out.
    look = describe(in);
    EXPECT_EQ(look.reports, Reports::sheets);
    ASSERT_TRUE(look.suggestion);
    EXPECT_EQ(look.suggestion->support, std::nullopt) << "support 0: no line";
    EXPECT_TRUE(look.weeklyReport);
    EXPECT_FALSE(look.monthlyReport) << "a missing one leaves no gap";
}

TEST(InsightsPaneLookTest, TheSuggestionSaysWhatItRestsOn)
{
    const struct {
        int support;
        std::optional<std::string> line;
    } cases[] = {{0, std::nullopt}, {1, "Based on 1 session"}, {3, "Based on 3 sessions"}};
    for (const auto& c : cases) {
        auto in = eligible();
        in.recommendation = Learn::Recommendation{"r1", "Plan a break", "low", c.support};
        EXPECT_EQ(describe(in).suggestion->support, c.line) << c.support;
    }
    auto in = eligible();
    in.recommendation = Learn::Recommendation{"r1", "Plan a break", "low", 1};
    in.answeringInsight = true;
    EXPECT_TRUE(describe(in).suggestion->answering);
}

// Each weekly row group appears only when its counts are nonzero, commitments when made or kept is
// positive and sessions when sessions is positive; the words never change with the count.
TEST(InsightsPaneLookTest, TheWeeklyRowsFollowTheirConditionsWithoutPlurals)
{
    PanelWeekly weekly{"Steady."};
    auto in = eligible();
    in.weekly = weekly;
    auto report = *describe(in).weeklyReport;
    EXPECT_TRUE(report.commitments.empty()) << "made 0 and kept 0";
    EXPECT_TRUE(report.sessions.empty()) << "sessions 0";

    weekly.kept = 2;
    weekly.sessions = 1;
    weekly.moved = 1;
    in.weekly = weekly;
    report = *describe(in).weeklyReport;
    EXPECT_EQ(report.commitments, (std::vector<StatPair>{{"0", "made"}, {"2", "kept"}, {"", "protected"}})) << "an empty focus label";
    EXPECT_EQ(report.sessions, (std::vector<StatPair>{{"1", "sessions"}, {"1", "moved"}}));
}

TEST(InsightsPaneLookTest, TheMonthlyReportIsCaptionedInSentenceCase)
{
    auto in = eligible();
    // The month name goes into a caption that is then put into sentence case, and the counts use
    // fixed wording with plain digits.
    in.monthly = PanelMonthly{"March", {"Shipped the essay"}, std::nullopt, std::nullopt, 1, 1};
    const auto report = *describe(in).monthlyReport;
    EXPECT_EQ(report.caption, "In march, these happened");
    EXPECT_EQ(report.counts, "1 commitments made. 1 finished.");
    in.monthly->made = 12345;
    EXPECT_EQ(describe(in).monthlyReport->counts, "12345 commitments made. 1 finished.") << "plain digits, no grouping";
}

} // namespace
