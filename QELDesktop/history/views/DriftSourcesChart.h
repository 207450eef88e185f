#pragma once

#include "history/InsightsData.h"
#include "history/views/ChartMotion.h"

#include <QWidget>
#include <vector>

class BarRows;

// What pulled the user away: the first five sources, with their count and minutes.
// The bars grow in from zero 0.18 s after the first showing and ease to
// changed values; under reduce motion they land at once. Main thread.
class DriftSourcesChart final : public QWidget {
    Q_OBJECT
public:
    DriftSourcesChart(MainQueue& queue, const Clock& clock, QWidget* parent = nullptr);

    void setSources(const std::vector<InsightsData::DriftSource>& sources);

    BarRows* bars() const { return bars_; }
    bool grown() const { return motion_.grown(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    BarRows* bars_;
    ChartMotion motion_;
    std::vector<InsightsData::DriftSource> sources_;
    bool set_ = false;
};
