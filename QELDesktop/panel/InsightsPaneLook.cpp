/*
 * Builds the Insights pane's Look from a snapshot of the panel model. describe picks the block by
 * whether insights are loaded and fills the sheets through describeInsights. It then adds the
 * reports group only when personalization is ready: a skeleton while the prose loads, otherwise
 * the suggestion and whichever weekly and monthly reports are present. Each fixed caption passes
 * through sentenceCase.
 */
#include "panel/InsightsPaneLook.h"

#include "kit/Copy.h"
#include "panel/PanelModel.h"

#include <algorithm>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace InsightsPaneLook {

std::string sentenceCase(std::string_view caption)
{
    if (caption.empty()) return {};
    // ICU case mapping runs on UTF-16 text. The root locale applies no rules of any particular
    // language.
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(caption.data(), static_cast<int32_t>(caption.size())));
    text.toLower(icu::Locale::getRoot());
    // moveIndex32 steps over one whole code point, so a first character made of a surrogate pair
    // is upper-cased whole. For example, "LAST 4 WEEKS" becomes "last 4 weeks" and then "Last 4
    // weeks".
    const int32_t firstLength = text.moveIndex32(0, 1);
    icu::UnicodeString first(text, 0, firstLength);
    first.toUpper(icu::Locale::getRoot());
    icu::UnicodeString rest(text, firstLength);
    std::string out;
    (first + rest).toUTF8String(out);
    return out;
}

int movedCount(const InsightsData& insights)
{
    int moved = 0;
    for (const auto& outcome : insights.outcomes)
        if (outcome.key == "done" || outcome.key == "progress") moved += outcome.count;
    return moved;
}

Inputs inputsOf(const PanelModel& model)
{
    return {model.insights(), model.loadingInsights(), model.learnedRhythm(), model.loadingProse(), model.recommendation(),
        model.weekly(), model.monthly(), model.answeringInsight()};
}

namespace {

void describeInsights(const InsightsData& insights, const std::optional<std::string>& rhythm, Look& look)
{
    look.block = Block::sheets;
    look.collecting = insights.sessionsRun == 0;
    look.tiles = {insights.sessionsRun, insights.sessionsThisWeek, movedCount(insights), insights.completionRate};
    // The pattern needs both personalization and a learned rhythm. With a first drift source named
    // "Email" and a count of 4, the top source is ("Email", "4x").
    if (insights.personalizationReady && rhythm) {
        Pattern pattern{*rhythm, std::nullopt};
        if (!insights.driftSources.empty()) {
            const auto& top = insights.driftSources.front();
            pattern.topSource = std::pair{top.name, std::to_string(top.count) + "x"};
        }
        look.pattern = std::move(pattern);
    }
    look.trendCaption = sentenceCase("LAST 4 WEEKS");
    // The chart shows only when some week had a session; otherwise the placeholder line shows.
    look.trendChart = std::any_of(insights.weeks.begin(), insights.weeks.end(), [](const auto& week) { return week.sessions > 0; });
    look.weeks = insights.weeks;
    look.outcomesCaption = sentenceCase("OUTCOMES");
    look.outcomesChart = insights.sessionsRun >= 1;
    look.outcomes = insights.outcomes;
    look.driftCaption = sentenceCase("WHAT PULLED YOU OFF");
    // For 3 drifts over 12 minutes, the summary reads "3 drifts · 12m". Without drifts, the drift
    // sheet is left out.
    if (insights.driftCount > 0) {
        look.driftSummary = std::to_string(insights.driftCount) + " drifts \u00B7 " + std::to_string(insights.driftMinutes) + "m";
        look.driftSources = insights.driftSources;
    }
    if (insights.sessionsRun > 0) {
        look.takeawayCaption = sentenceCase("Last " + std::to_string(insights.days) + " days");
        look.takeaway = insights.takeaway;
    }
}

Weekly describeWeekly(const PanelWeekly& weekly)
{
    Weekly out{weekly.stated, weekly.split, weekly.text, {}, {}};
    // The commitments row shows when either count is above zero, and the sessions row shows from
    // one session up.
    if (weekly.made > 0 || weekly.kept > 0)
        out.commitments = {{std::to_string(weekly.made), "made"}, {std::to_string(weekly.kept), "kept"}, {weekly.focusLabel, "protected"}};
    if (weekly.sessions >= 1) out.sessions = {{std::to_string(weekly.sessions), "sessions"}, {std::to_string(weekly.moved), "moved"}};
    return out;
}

Monthly describeMonthly(const PanelMonthly& monthly)
{
    // The counts line reads, for 5 made and 3 finished, "5 commitments made. 3 finished."
    return {sentenceCase("In " + monthly.monthLabel + ", these happened"), monthly.done, monthly.split, monthly.estimate,
        std::to_string(monthly.made) + " commitments made. " + std::to_string(monthly.finished) + " finished."};
}

} // namespace

Look describe(const Inputs& inputs)
{
    Look look;
    if (inputs.insights) {
        describeInsights(*inputs.insights, inputs.learnedRhythm, look);
    } else {
        // Without insights, a spinner shows while they load, otherwise the loading text. Reports
        // stay none, because eligibility needs insights.
        look.block = inputs.loadingInsights ? Block::spinner : Block::loadingText;
    }
    const bool eligible = inputs.insights && inputs.insights->personalizationReady;
    if (!eligible) return look;
    // While the prose loads, only the skeleton shows, even if an older suggestion or older reports
    // are held.
    if (inputs.loadingProse) {
        look.reports = Reports::skeleton;
        return look;
    }
    look.reports = Reports::sheets;
    if (inputs.recommendation) {
        const auto& recommendation = *inputs.recommendation;
        look.suggestion = Suggestion{recommendation.id, recommendation.text,
            recommendation.support >= 1 ? std::optional(Copy::learnSupport(recommendation.support)) : std::nullopt, inputs.answeringInsight};
    }
    if (inputs.weekly) look.weeklyReport = describeWeekly(*inputs.weekly);
    if (inputs.monthly) look.monthlyReport = describeMonthly(*inputs.monthly);
    return look;
}

} // namespace InsightsPaneLook
