#pragma once

#include "history/InsightsData.h"
#include "kit/Palette.h"
#include "platform/Clock.h"

#include <string>
#include <string_view>
#include <vector>

class DayMonthFormat;

// What the Insights pane's charts draw, as plain values: the bar lists of
// the outcomes and the drift sources, the trend's vertical axis and week
// labels, and the sizes and timings the chart views share. Pure.
namespace InsightCharts {

inline constexpr double kCellHeight = 26;   // one bar row, label and value cells included
inline constexpr double kBarThickness = 18;
inline constexpr double kLabelWidth = 104;
inline constexpr double kColumnGap = 12;
inline constexpr double kOutcomeValueWidth = 32;
inline constexpr double kDriftValueWidth = 64;
inline constexpr double kTrendHeight = 132;
inline constexpr int kBarGridLines = 4;
inline constexpr std::size_t kDriftSourcesShown = 5;

inline constexpr Seconds kBarsGrowDelay{0.18};
inline constexpr Seconds kTrendGrowDelay{0.12};
inline constexpr Seconds kGrowDuration{0.55};
inline constexpr Seconds kChangeDuration{0.45};

struct Tint {
    Palette::Color color = Palette::Color::accent;
    double opacity = 1.0;
    bool operator==(const Tint&) const = default;
};

// Sessions that did not move the work: the faintest text at 35 %.
inline constexpr Tint kTrendStalled{Palette::Color::text4, 0.35};

// One bar of a bar list. Rows are the same row while their identity, value
// and value text agree; label and tint do not take part.
struct Row {
    std::string id;
    std::string label;
    int value = 0;
    std::string valueText;
    Tint tint;
    bool operator==(const Row& other) const { return id == other.id && value == other.value && valueText == other.valueText; }
};

// The largest value, never below 1 (1 for no rows).
int maxValue(const std::vector<Row>& rows);

// "done" full accent, "progress" accent at 62 %, every other key stalled.
Tint outcomeTint(std::string_view key);
std::vector<Row> outcomeRows(const std::vector<InsightsData::OutcomeCount>& outcomes);

// The count alone under a minute, else "4 · 12m".
std::string driftValueText(int count, int minutes);
// The first five sources, in their order.
std::vector<Row> driftRows(const std::vector<InsightsData::DriftSource>& sources);

struct TrendAxis {
    int maxSessions = 1;
    int step = 1;
    int top = 1;
    std::vector<int> marks; // 0, step, … up to and including top
    bool operator==(const TrendAxis&) const = default;
};
TrendAxis trendAxis(const std::vector<InsightsData::WeekPoint>& weeks);

// "This week" for the last week, else its start's local day and month.
std::vector<std::string> weekLabels(const std::vector<InsightsData::WeekPoint>& weeks, const DayMonthFormat& dayMonth);

// The ease-out curve of every chart motion, from 0 to 1 over `fraction`.
double easeOut(double fraction);

} // namespace InsightCharts
