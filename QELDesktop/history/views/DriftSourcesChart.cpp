/*
 * Turns drift sources into bar rows and hands the row values to ChartMotion. ChartMotion writes
 * animated lengths back to the bars through the callback. Showing the widget tells the motion it
 * was shown, and both calls pass the reduce-motion setting.
 */
#include "history/views/DriftSourcesChart.h"

#include "history/views/BarRows.h"
#include "kit/KitStyle.h"
#include "panel/InsightCharts.h"

#include <QVBoxLayout>

DriftSourcesChart::DriftSourcesChart(MainQueue& queue, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , bars_(new BarRows(InsightCharts::kDriftValueWidth, this))
    , motion_(queue, clock, InsightCharts::kBarsGrowDelay, [this](const std::vector<double>& lengths) { bars_->setBarLengths(lengths); })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bars_);
}

void DriftSourcesChart::setSources(const std::vector<InsightsData::DriftSource>& sources)
{
    // The first call always applies, even with an empty list; after that, an equal list does
    // nothing.
    if (set_ && sources == sources_) return;
    set_ = true;
    sources_ = sources;
    auto rows = InsightCharts::driftRows(sources);
    std::vector<double> values;
    for (const auto& row : rows) values.push_back(row.value);
    bars_->setRows(std::move(rows));
    motion_.setTargets(std::move(values), KitStyle::reduceMotion(this));
}

void DriftSourcesChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    motion_.shownFirst(KitStyle::reduceMotion(this));
}
