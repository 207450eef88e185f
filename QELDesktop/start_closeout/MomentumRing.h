#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <cstdint>
#include <functional>

// A finished session's momentum score as a small ring, 58 × 58 whatever
// the text size, with the number in its centre. When it first shows it
// plays the momentum cue and fills from empty to the score over 0.9 s
// (at once with reduce motion); the number jumps straight to the score.
// Assistive technology reads one element, "Momentum N out of 100".
// Main thread.
class MomentumRing final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 58;
    static constexpr int kStroke = 5;
    static constexpr int kFillMs = 900;
    static constexpr double kNumberPoints = 22;

    MomentumRing(std::int64_t score, std::function<void(const std::string&)> playCue, QWidget* parent = nullptr);

    std::int64_t score() const { return score_; }
    // The value the arc and the number are drawn from.
    double shown() const { return shown_; }
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::int64_t score_;
    std::function<void(const std::string&)> playCue_;
    double shown_ = 0;
    double arc_ = 0;
    bool appeared_ = false;
    QVariantAnimation fill_;
};
