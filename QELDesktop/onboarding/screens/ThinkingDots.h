#pragma once

#include <QWidget>

class QVariantAnimation;

// A small row of three dots, 5 points wide and 4 apart, in the accent
// colour, that pulse one after another while shown; still under reduce
// motion. The pulse is drawing only: it starts when shown and stops when
// hidden.
class ThinkingDots final : public QWidget {
    Q_OBJECT
public:
    explicit ThinkingDots(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* pulse_;
    double phase_ = 0;
};
