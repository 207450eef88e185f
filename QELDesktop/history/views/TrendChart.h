#pragma once

#include "history/InsightsData.h"
#include "history/views/ChartMotion.h"

#include <QWidget>
#include <vector>

class DayMonthFormat;
class QAreaSeries;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The four-week trend, 132 points high: the moved sessions as a shaded
// area and a line in the accent, all sessions as a stalled line, a point on
// this week's moved count, a leading axis of whole numbers at the trend's
// step and the week labels below. The marks grow in from the baseline
// 0.12 s after the first showing and ease to changed values; under reduce
// motion they land at once. Main thread.
class TrendChart final : public QWidget {
    Q_OBJECT
public:
    TrendChart(MainQueue& queue, const Clock& clock, const DayMonthFormat& dayMonth, QWidget* parent = nullptr);

    void setWeeks(const std::vector<InsightsData::WeekPoint>& weeks);

    bool grown() const { return motion_.grown(); }
    QChartView* chartView() const { return view_; }
    QValueAxis* valueAxis() const { return valueAxis_; }
    QStringList weekCategories() const;
    // The sessions and moved values drawn now, week by week.
    std::vector<double> drawnSessions() const;
    std::vector<double> drawnMoved() const;
    int pointCount() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void draw(const std::vector<double>& values);
    void restyle();

    const DayMonthFormat& dayMonth_;
    QChart* chart_;
    QChartView* view_;
    QLineSeries* areaEdge_;
    QAreaSeries* area_;
    QLineSeries* all_;
    QLineSeries* moved_;
    QScatterSeries* point_;
    QValueAxis* valueAxis_;
    QBarCategoryAxis* weekAxis_;
    std::vector<InsightsData::WeekPoint> weeks_;
    bool set_ = false;
    ChartMotion motion_;
};
