#pragma once

#include <QWidget>
#include <array>

// The listening panel's level: 27 bars whose heights follow a fixed profile
// times the microphone level (a steady 0.32 under reduce motion) and whose
// opacity follows the level. The level is used as given.
class Waveform final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBars = 27;
    static const std::array<double, kBars>& profile();
    // One bar's height in points and its opacity.
    static double barHeight(int index, double level, bool reduceMotion);
    static double barOpacity(double level) { return 0.35 + 0.65 * level; }

    explicit Waveform(double level, QWidget* parent = nullptr);
    void setLevel(double level);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double level_;
};
