#pragma once

#include "history/InsightsData.h"
#include "history/views/ChartMotion.h"

#include <QWidget>
#include <vector>

class BarRows;

// How finished sessions ended: one bar per outcome count, done and progress in the accent, the rest stalled.
// The bars grow in from zero 0.18 s after the first showing and ease to
// changed values; under reduce motion they land at once. Main thread.
class OutcomesChart final : public QWidget {
    Q_OBJECT
public:
    OutcomesChart(MainQueue& queue, const Clock& clock, QWidget* parent = nullptr);

    void setOutcomes(const std::vector<InsightsData::OutcomeCount>& outcomes);

    BarRows* bars() const { return bars_; }
    bool grown() const { return motion_.grown(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    BarRows* bars_;
    ChartMotion motion_;
    std::vector<InsightsData::OutcomeCount> outcomes_;
    bool set_ = false;
};
