#pragma once

#include <QWidget>

// The trend chart's legend: "Moved the work" in the accent and "All
// sessions" stalled, each after a 14 by 3 point swatch. Display only.
class MovedLegend final : public QWidget {
    Q_OBJECT
public:
    explicit MovedLegend(QWidget* parent = nullptr);
};
