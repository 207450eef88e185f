#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The small indeterminate spinner of the close-out's loading rows: an arc
// that turns once a second, still with reduce motion on.
class CloseOutSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit CloseOutSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QVariantAnimation turn_;
    double angle_ = 0;
};
