#pragma once

#include <QWidget>

class ProgressRing;

// The share of sessions in which the work moved: a bare 44-point ring with
// the percentage (compact), or a 62-point ring beside "Moved the work" and
// how many of how many sessions. Main thread.
class MovedRing final : public QWidget {
    Q_OBJECT
public:
    MovedRing(double rate, int moved, int run, bool compact, QWidget* parent = nullptr);

    // round(rate × 100), halves away from zero.
    static int percent(double rate);

    ProgressRing* ring() const { return ring_; }

private:
    ProgressRing* ring_ = nullptr;
};
