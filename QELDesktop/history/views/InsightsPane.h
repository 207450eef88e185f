#pragma once

#include "panel/InsightsPaneLook.h"
#include "platform/Clock.h"
#include "platform/Signal.h"

#include <QWidget>
#include <memory>
#include <optional>

class DriftSourcesChart;
class InsightsReports;
class KitLabel;
class DayMonthFormat;
class MainQueue;
class MovedLegend;
class OutcomesChart;
class PanelModel;
class QHBoxLayout;
class QVBoxLayout;
class RollingNumber;
class TrendChart;

// The Insights section of the main window: the header, then "Loading…",
// the spinner or the stat strip and the sheets of the last thirty days
// (the pattern learned, the trend, the outcomes, what pulled the user off,
// the takeaway), then the reports group. It draws what
// `InsightsPaneLook::describe` says for the model and updates its sheets in
// place, so the charts keep their grow-in. Each showing asks the model for
// the insights, the reports and the learned data. Main thread.
class InsightsPane final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        PanelModel& model;
        MainQueue& queue;
        const Clock& clock;
        // Shared by every trend chart; the pane keeps it alive.
        std::shared_ptr<const DayMonthFormat> dayMonth;
    };

    explicit InsightsPane(Deps deps, QWidget* parent = nullptr);
    ~InsightsPane() override;

    const std::optional<InsightsPaneLook::Look>& shown() const { return shown_; }
    TrendChart* trend() const { return trend_; }
    OutcomesChart* outcomes() const { return outcomes_; }
    DriftSourcesChart* drifts() const { return drifts_; }
    InsightsReports* reports() const { return reports_; }

    // Draws the model's state now (the model's changes call it too).
    void render();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildSheets();
    void renderStrip(const InsightsPaneLook::Look& look);
    void renderPattern(const InsightsPaneLook::Look& look);

    Deps deps_;
    QVBoxLayout* column_ = nullptr;
    KitLabel* loading_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* collecting_ = nullptr;
    QWidget* tiles_ = nullptr;
    RollingNumber* tileValues_[3] = {};
    QHBoxLayout* movedTile_ = nullptr;
    QWidget* movedRing_ = nullptr;
    QWidget* pattern_ = nullptr;
    QVBoxLayout* patternColumn_ = nullptr;
    std::optional<InsightsPaneLook::Pattern> shownPattern_;
    QWidget* trendSheet_ = nullptr;
    MovedLegend* legend_ = nullptr;
    TrendChart* trend_ = nullptr;
    KitLabel* trendEmpty_ = nullptr;
    QWidget* outcomesSheet_ = nullptr;
    OutcomesChart* outcomes_ = nullptr;
    KitLabel* outcomesEmpty_ = nullptr;
    QWidget* driftSheet_ = nullptr;
    RollingNumber* driftSummary_ = nullptr;
    DriftSourcesChart* drifts_ = nullptr;
    QWidget* takeawaySheet_ = nullptr;
    KitLabel* takeawayCaption_ = nullptr;
    KitLabel* takeaway_ = nullptr;
    InsightsReports* reports_ = nullptr;
    std::optional<InsightsPaneLook::Look> shown_;
    Subscription modelChanged_;
};
