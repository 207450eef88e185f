/*
 * Shows outcome counts as bar rows whose lengths are driven by a ChartMotion. setOutcomes gives
 * the rows to BarRows and the row values to the motion as targets, and the motion calls back with
 * the lengths to draw. showEvent tells the motion about the first showing.
 */
#include "history/views/OutcomesChart.h"

#include "history/views/BarRows.h"
#include "kit/KitStyle.h"
#include "panel/InsightCharts.h"

#include <QVBoxLayout>

OutcomesChart::OutcomesChart(MainQueue& queue, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , bars_(new BarRows(InsightCharts::kOutcomeValueWidth, this))
    , motion_(queue, clock, InsightCharts::kBarsGrowDelay, [this](const std::vector<double>& lengths) { bars_->setBarLengths(lengths); })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bars_);
}

void OutcomesChart::setOutcomes(const std::vector<InsightsData::OutcomeCount>& outcomes)
{
    // An unchanged list returns early, so the motion is not restarted. set_ lets the very first
    // call through, even with an empty list.
    if (set_ && outcomes == outcomes_) return;
    set_ = true;
    outcomes_ = outcomes;
    auto rows = InsightCharts::outcomeRows(outcomes);
    std::vector<double> values;
    for (const auto& row : rows) values.push_back(row.value);
    bars_->setRows(std::move(rows));
    motion_.setTargets(std::move(values), KitStyle::reduceMotion(this));
}

void OutcomesChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    motion_.shownFirst(KitStyle::reduceMotion(this));
}
