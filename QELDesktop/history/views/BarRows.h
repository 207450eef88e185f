#pragma once

#include "panel/InsightCharts.h"

#include <QWidget>
#include <vector>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QHorizontalStackedBarSeries;
class QValueAxis;
class QVBoxLayout;
class RollingNumber;

// A labelled horizontal bar list: the labels (104 points, shortened in the
// middle) and the value texts stand as plain labels in cells 26 points
// high, with a bar chart between them, one 18-point bar per row in its
// tint against 0 to the largest value. Outside text never reaches the
// chart, which renders rich text: its categories are row positions. The
// bars show the lengths they are given, so the chart that owns the list
// decides the motion. Main thread.
class BarRows final : public QWidget {
    Q_OBJECT
public:
    using Row = InsightCharts::Row;

    explicit BarRows(double valueWidth, QWidget* parent = nullptr);

    void setRows(std::vector<Row> rows);
    void setBarLengths(const std::vector<double>& lengths);

    const std::vector<Row>& rows() const { return rows_; }
    std::vector<double> barLengths() const;
    double domainMax() const;
    int chartHeight() const;
    QChartView* chartView() const { return view_; }
    // The label as drawn in its cell (shortened when too long).
    QString shownLabel(int row) const;

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    void restyle();

    double valueWidth_;
    std::vector<Row> rows_;
    std::vector<InsightCharts::Tint> tints_; // one bar set each
    QVBoxLayout* labels_ = nullptr;
    QVBoxLayout* values_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QHorizontalStackedBarSeries* series_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    QBarCategoryAxis* rowAxis_ = nullptr;
};
