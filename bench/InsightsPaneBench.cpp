// One insights change (new counts for the tiles, the trend, the outcomes
// and the drift sources) re-rendering the Insights pane, its three charts
// drawn at their final values without motion, against setting the same
// texts on as many bare labels: what the pane and its charts cost beyond
// the texts themselves.
#include "FakeDisplayOptions.h"
#include "kit/DayMonthFormat.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "history/views/InsightsPane.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "panel/InsightCharts.h"
#include "panel/PanelModel.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

// Builds the insights the pane shows; shift 0 or 1 picks between two sets that differ in several
// counts, e.g. shift 1 gives 15 sessions run, 12 drifts and 5 Slack drifts where shift 0 gives 14,
// 11 and 4.
InsightsData insightsBenchData(int shift)
{
    InsightsData data;
    data.sessionsRun = 14 + shift;
    data.sessionsThisWeek = 4 + shift;
    data.completionRate = 0.6;
    data.outcomes = {{"done", "Done", 6 + shift}, {"progress", "Progress", 3}, {"letgo", "Let go", 3}, {"missed", "Missed", 2}};
    data.driftCount = 11 + shift;
    data.driftMinutes = 47;
    data.driftSources = {{"Slack", 4 + shift, 18}, {"YouTube", 3, 21}, {"Mail", 2, 6}, {"News", 1, 2}, {"Calendar", 1, 0}};
    // The weeks hang off one fixed day rather than the clock, so the week labels come out the same
    // on every run.
    const WallTime monday = WallTime{} + std::chrono::days(20514);
    // Four weeks ending on that day: i = 0 starts 21 days before it and i = 3 on it, with 2 + i +
    // shift sessions.
    for (int i = 0; i < 4; ++i) data.weeks.push_back({i, monday - std::chrono::days(7 * (3 - i)), 2 + i + shift, 1 + i});
    data.takeaway = "Most of your sessions moved the work.";
    return data;
}

// Collects every text the pane shows for one data set, using the same InsightCharts row and label
// helpers, so the bare-label bench sets the same strings: five tile and summary texts, then a
// label and value per outcome and drift row, then the week labels.
std::vector<std::string> insightsBenchTexts(const InsightsData& data, const DayMonthFormat& dayMonth)
{
    std::vector<std::string> texts{std::to_string(data.sessionsRun), std::to_string(data.sessionsThisWeek), std::to_string(data.driftCount),
        std::to_string(data.driftCount) + " drifts \u00B7 " + std::to_string(data.driftMinutes) + "m", data.takeaway};
    for (const auto& row : InsightCharts::outcomeRows(data.outcomes)) texts.insert(texts.end(), {row.label, row.valueText});
    for (const auto& row : InsightCharts::driftRows(data.driftSources)) texts.insert(texts.end(), {row.label, row.valueText});
    for (const auto& label : InsightCharts::weekLabels(data.weeks, dayMonth)) texts.push_back(label);
    return texts;
}

// Members are built in declaration order, and later ones take earlier ones (appearance takes
// desktop, model takes the queue and defaults), so keep this order.
struct InsightsBenchRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    std::shared_ptr<const DayMonthFormat> dayMonth = std::make_shared<const DayMonthFormat>("en_US", "UTC");
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    PanelModel model{queue.clock(), queue, defaults};
    int shift = 0;
    std::unique_ptr<TextSized> root;

    InsightsBenchRig()
    {
        desktop.setReduceMotion(true); // the charts land at their values
        // The loader reads shift when it is called, so changing shift before a reload changes what
        // the pane receives.
        model.loadInsightsData = [this](auto done) { done(insightsBenchData(shift)); };
        root = std::make_unique<TextSized>(scale, appearance, [this] { return new InsightsPane({model, queue, queue.clock(), dayMonth}); });
        root->resize(760, 1400);
        root->show();
        // The first load and layout finish here, before timing starts.
        queue.runUntilIdle();
        QApplication::processEvents();
    }
};

void BM_InsightsPaneChange(benchmark::State& state)
{
    InsightsBenchRig rig;
    for (auto _ : state) {
        // Alternating the data means each pass brings counts that differ from the previous pass.
        rig.shift = rig.shift == 0 ? 1 : 0;
        rig.model.reloadInsights();
        rig.queue.runUntilIdle();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_InsightsPaneChange);

void BM_InsightsBareLabels(benchmark::State& state)
{
    const DayMonthFormat dayMonth("en_US", "UTC");
    const auto first = insightsBenchTexts(insightsBenchData(0), dayMonth);
    const auto second = insightsBenchTexts(insightsBenchData(1), dayMonth);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    std::vector<QLabel*> labels;
    // One label per text; both sets come from data of the same shape, so second has as many texts
    // as first.
    for (std::size_t i = 0; i < first.size(); ++i) labels.push_back(new QLabel(&page)), column->addWidget(labels.back());
    page.resize(760, 1400);
    page.show();
    QApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const auto& texts = flip ? second : first;
        for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(QString::fromStdString(texts[i]));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_InsightsBareLabels);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        // The ratio is what the pane and its charts cost per change beyond setting the texts.
        r.printRatio("one insights change re-rendering the pane and its three charts", "BM_InsightsPaneChange", "BM_InsightsBareLabels");
    });
}
