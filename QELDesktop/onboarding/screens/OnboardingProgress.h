#pragma once

#include <QWidget>

// How far the run is: `total` segments across round(220 x text size)
// points, the first `step` of them filled; read as "Step 2 of 7". Draws
// nothing while either number is below one. Main thread.
class OnboardingProgress final : public QWidget {
    Q_OBJECT
public:
    OnboardingProgress(int step, int total, QWidget* parent = nullptr);

    void set(int step, int total);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int step_ = 0;
    int total_ = 0;
};
