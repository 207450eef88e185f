#pragma once

#include <QWidget>

// The card surface's 1-point outline in `Palette.line`, laid over the
// surface's content so content that reaches the edge never covers it. It
// fills its surface, stays above the surface's other children and takes no
// clicks. Main thread.
class SheetOutline final : public QWidget {
    Q_OBJECT
public:
    SheetOutline(double radius, QWidget* surface);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double radius_;
};
