/*
 * Turns insight data into plain chart values: bar rows with their tints and value texts, the
 * trend's axis marks and week labels, and the easing curve of chart motion. Nothing is kept
 * between calls, and each function reads only its arguments.
 */
#include "panel/InsightCharts.h"

#include "kit/DayMonthFormat.h"

#include <algorithm>
#include <cmath>

namespace InsightCharts {

int maxValue(const std::vector<Row>& rows)
{
    // Starting at 1 means an empty or all-zero list still gives a scale above zero.
    int most = 1;
    for (const auto& row : rows) most = std::max(most, row.value);
    return most;
}

Tint outcomeTint(std::string_view key)
{
    if (key == "done") return {Palette::Color::accent, 1.0};
    if (key == "progress") return {Palette::Color::accent, 0.62};
    return kTrendStalled;
}

std::vector<Row> outcomeRows(const std::vector<InsightsData::OutcomeCount>& outcomes)
{
    std::vector<Row> rows;
    rows.reserve(outcomes.size());
    for (const auto& outcome : outcomes) rows.push_back({outcome.key, outcome.label, outcome.count, std::to_string(outcome.count), outcomeTint(outcome.key)});
    return rows;
}

std::string driftValueText(int count, int minutes)
{
    if (minutes < 1) return std::to_string(count);
    return std::to_string(count) + " \u00B7 " + std::to_string(minutes) + "m";
}

std::vector<Row> driftRows(const std::vector<InsightsData::DriftSource>& sources)
{
    std::vector<Row> rows;
    // With fewer than five sources, all of them are kept, in their given order.
    const auto shown = std::min(sources.size(), kDriftSourcesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& source = sources[i];
        rows.push_back({source.name, source.name, source.count, driftValueText(source.count, source.minutes), {Palette::Color::drift, 1.0}});
    }
    return rows;
}

TrendAxis trendAxis(const std::vector<InsightsData::WeekPoint>& weeks)
{
    TrendAxis axis;
    for (const auto& week : weeks) axis.maxSessions = std::max(axis.maxSessions, week.sessions);
    // Integer arithmetic keeps the marks whole: ceil(max / 4), at least 1.
    axis.step = std::max(1, (axis.maxSessions + 3) / 4);
    axis.top = (axis.maxSessions + axis.step - 1) / axis.step * axis.step;
    for (int mark = 0; mark <= axis.top; mark += axis.step) axis.marks.push_back(mark);
    return axis;
}

std::vector<std::string> weekLabels(const std::vector<InsightsData::WeekPoint>& weeks, const DayMonthFormat& dayMonth)
{
    std::vector<std::string> labels;
    labels.reserve(weeks.size());
    // Only the last week is labelled "This week"; an empty list gives no labels.
    for (std::size_t i = 0; i < weeks.size(); ++i) labels.push_back(i + 1 == weeks.size() ? std::string("This week") : dayMonth.format(weeks[i].start));
    return labels;
}

double easeOut(double fraction)
{
    const double t = std::clamp(fraction, 0.0, 1.0);
    // A cubic ease-out: a fraction of 0.5 gives 1 − 0.125 = 0.875, so most of the motion happens
    // early.
    return 1.0 - std::pow(1.0 - t, 3.0);
}

} // namespace InsightCharts
