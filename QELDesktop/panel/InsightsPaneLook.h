#pragma once

#include "coach/Learn.h"
#include "history/InsightsData.h"
#include "panel/PanelReports.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PanelModel;

// What the Insights pane shows for the panel model's state: which block,
// which sheets and every text they carry, and the reports group under
// them. Pure; the pane draws it and compares it to skip a redraw.
namespace InsightsPaneLook {

// Lower-cased whole, then the first character upper-cased by full case
// mapping ("ß" becomes "SS"); empty stays empty.
std::string sentenceCase(std::string_view caption);
// The counts of "done" and "progress", wherever they stand.
int movedCount(const InsightsData& insights);

struct Inputs {
    std::optional<InsightsData> insights;
    bool loadingInsights = false;
    std::optional<std::string> learnedRhythm;
    bool loadingProse = false;
    std::optional<Learn::Recommendation> recommendation;
    std::optional<PanelWeekly> weekly;
    std::optional<PanelMonthly> monthly;
    bool answeringInsight = false;
};
Inputs inputsOf(const PanelModel& model);

enum class Block { loadingText, spinner, sheets };

struct Tiles {
    int sessions = 0;
    int thisWeek = 0;
    int moved = 0;
    double rate = 0;
    bool operator==(const Tiles&) const = default;
};

struct Pattern {
    std::string rhythm;
    // The first drift source, with its count as "4x".
    std::optional<std::pair<std::string, std::string>> topSource;
    bool operator==(const Pattern&) const = default;
};

struct Suggestion {
    std::string id;
    std::string text;
    std::optional<std::string> support;
    bool answering = false; // the answer row disabled and at half opacity
    bool operator==(const Suggestion&) const = default;
};

// A figure and the word after it.
using StatPair = std::pair<std::string, std::string>;

struct Weekly {
    std::optional<std::string> stated;
    std::optional<std::string> split;
    std::string text;
    std::vector<StatPair> commitments; // empty: no row
    std::vector<StatPair> sessions;    // empty: no row
    bool operator==(const Weekly&) const = default;
};

struct Monthly {
    std::string caption;
    std::vector<std::string> done;
    std::optional<std::string> split;
    std::optional<std::string> estimate;
    std::string counts;
    bool operator==(const Monthly&) const = default;
};

enum class Reports { none, skeleton, sheets };

struct Look {
    Block block = Block::loadingText;
    // With the sheets: the stat strip's collecting note, or its tiles.
    bool collecting = false;
    Tiles tiles;
    std::optional<Pattern> pattern;
    std::string trendCaption;
    bool trendChart = false; // with the legend; else the placeholder line
    std::vector<InsightsData::WeekPoint> weeks;
    std::string outcomesCaption;
    bool outcomesChart = false;
    std::vector<InsightsData::OutcomeCount> outcomes;
    std::optional<std::string> driftSummary; // the drift sheet, when shown
    std::string driftCaption;
    std::vector<InsightsData::DriftSource> driftSources;
    std::optional<std::string> takeawayCaption; // the takeaway sheet, when shown
    std::string takeaway;

    Reports reports = Reports::none;
    std::optional<Suggestion> suggestion;
    std::optional<Weekly> weeklyReport;
    std::optional<Monthly> monthlyReport;

    bool operator==(const Look&) const = default;
};

Look describe(const Inputs& inputs);

} // namespace InsightsPaneLook
