/*
 * Checks the InsightCharts helpers that turn insight data into bar rows, tints, a whole-number
 * trend axis, week labels and an easing curve, and checks DayMonthFormat's locale-dependent day
 * and month text. chartWeek builds week points whose start can be moved back by whole days, so a
 * test can place two weeks seven days apart.
 */
#include "kit/DayMonthFormat.h"
#include "panel/InsightCharts.h"

#include <gtest/gtest.h>

using namespace InsightCharts;

namespace {

InsightsData::WeekPoint chartWeek(int index, int sessions, int moved, int daysAgo = 0)
{
    const WallTime start = WallTime{} + std::chrono::days(20514 - daysAgo); // 2026-03-02 onwards
    return {index, start, sessions, moved};
}

// Rows compare equal by id, value and valueText only, so a new label or tint keeps them equal
// while a different valueText does not.
TEST(InsightChartsTest, BarRowsAreEqualByIdValueAndValueText)
{
    const InsightCharts::Row row{"done", "Done", 2, "2", {Palette::Color::accent, 1.0}};
    auto relabelled = row;
    relabelled.label = "Finished";
    relabelled.tint = {Palette::Color::drift, 1.0};
    EXPECT_EQ(row, relabelled) << "label and tint do not take part";
    auto other = row;
    other.valueText = "2 \u00B7 1m";
    EXPECT_NE(row, other);
}

// maxValue never goes below 1, so an empty list or all-zero counts still give a nonzero domain;
// otherwise it is the largest value, 7 here.
TEST(InsightChartsTest, TheDomainIsAtLeastOne)
{
    EXPECT_EQ(maxValue({}), 1) << "an empty list";
    const auto zeros = outcomeRows({{"done", "Done", 0}, {"progress", "Progress", 0}, {"letgo", "Let go", 0}, {"missed", "Missed", 0}});
    ASSERT_EQ(zeros.size(), 4u);
    EXPECT_EQ(maxValue(zeros), 1);
    for (const auto& row : zeros) EXPECT_EQ(row.valueText, "0");
    EXPECT_EQ(maxValue(outcomeRows({{"done", "Done", 7}, {"missed", "Missed", 3}})), 7);
}

// Only the exact keys done and progress get the accent, at opacity 1.0 and 0.62; every other key
// shown, including a differently cased one, gets kTrendStalled.
TEST(InsightChartsTest, OutcomesAreTintedByKey)
{
    const struct {
        const char* key;
        Tint tint;
    } cases[] = {
        {"done", {Palette::Color::accent, 1.0}},
        {"progress", {Palette::Color::accent, 0.62}},
        {"letgo", kTrendStalled},
        {"missed", kTrendStalled},
        {"Done", kTrendStalled}, // keys compare exactly
    };
    for (const auto& c : cases) EXPECT_EQ(outcomeTint(c.key), c.tint) << c.key;
}

TEST(InsightChartsTest, DriftRowsKeepTheFirstFiveAndWriteTheirMinutes)
{
    std::vector<InsightsData::DriftSource> sources;
    // Six sources with counts 6 down to 1; only the first has minutes, 12.
    for (int i = 0; i < 6; ++i) sources.push_back({"Source " + std::to_string(i), 6 - i, i == 0 ? 12 : 0});
    const auto rows = driftRows(sources);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front().id, "Source 0");
    EXPECT_EQ(rows.front().label, "Source 0");
    EXPECT_EQ(rows.back().label, "Source 4");
    // valueText joins the count and the minutes with a middle dot and leaves the minutes out when
    // they are zero.
    EXPECT_EQ(rows.front().valueText, "6 \u00B7 12m");
    EXPECT_EQ(rows[1].valueText, "5") << "under a minute: the count alone";
    EXPECT_EQ(rows.front().tint, (Tint{Palette::Color::drift, 1.0}));
    EXPECT_EQ(driftValueText(4, 1), "4 \u00B7 1m");
    EXPECT_EQ(driftValueText(4, 0), "4");
}

TEST(InsightChartsTest, TheTrendAxisStepsInWholeNumbers)
{
    const struct {
        int most;
        int step;
        int top;
    } cases[] = {{1, 1, 1}, {4, 1, 4}, {5, 2, 6}, {9, 3, 9}, {10, 3, 12}, {17, 5, 20}};
    for (const auto& c : cases) {
        const auto axis = trendAxis({chartWeek(0, 0, 0, 7), chartWeek(1, c.most, 0)});
        EXPECT_EQ(axis.step, c.step) << c.most;
        EXPECT_EQ(axis.top, c.top) << c.most;
        EXPECT_EQ(axis.marks.back(), c.top);
        EXPECT_EQ(axis.marks.front(), 0);
    }
    // The marks run from 0 to the top in steps: 5 sessions give step 2 and marks 0, 2, 4, 6.
    EXPECT_EQ(trendAxis({chartWeek(0, 5, 0)}).marks, (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(trendAxis({}), (TrendAxis{1, 1, 1, {0, 1}})) << "no weeks";
    EXPECT_EQ(trendAxis({chartWeek(0, 0, 0, 7), chartWeek(1, 0, 0)}), (TrendAxis{1, 1, 1, {0, 1}})) << "weeks without sessions";
}

// The last week is labelled "This week" whatever its date; each earlier week shows its start day
// in the locale's format.
TEST(InsightChartsTest, TheLastWeekIsThisWeekAndTheOthersTheirStartDay)
{
    const DayMonthFormat english("en_US", "UTC");
    EXPECT_EQ(weekLabels({chartWeek(0, 1, 1)}, english), (std::vector<std::string>{"This week"}));
    EXPECT_EQ(weekLabels({chartWeek(0, 1, 1, 7), chartWeek(1, 2, 1)}, english), (std::vector<std::string>{"Feb 23", "This week"}));
    EXPECT_EQ(DayMonthFormat("de_DE", "UTC").format(chartWeek(0, 0, 0).start), "2. M\u00E4rz") << "the locale's order and names";
    EXPECT_EQ(DayMonthFormat("en_GB", "UTC").format(chartWeek(0, 0, 0).start), "2 Mar");
}

TEST(InsightChartsTest, StalledIsTheFaintestTextAtAThird)
{
    EXPECT_EQ(kTrendStalled, (Tint{Palette::Color::text4, 0.35}));
}

// easeOut holds at 1 for inputs past 1 and lies above the linear value at the midpoint.
TEST(InsightChartsTest, MotionEasesOutBetweenItsEnds)
{
    EXPECT_EQ(easeOut(0), 0);
    EXPECT_EQ(easeOut(1), 1);
    EXPECT_EQ(easeOut(2), 1);
    EXPECT_GT(easeOut(0.5), 0.5) << "fast first, slow at the end";
}

} // namespace
