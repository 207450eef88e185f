#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A 7-point dot in one colour that can pulse: while live, and unless the
// desktop asks for less motion, a halo of the same colour swells from the
// dot to 2.6 times its size while fading out, every 1.2 s, for as long as
// the dot is on screen. Main thread; the animation is a child and ends
// with the dot.
class StatusDot final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDiameter = 7;
    static constexpr double kHaloScale = 2.6;
    static constexpr double kHaloOpacity = 0.45;
    static constexpr int kPulseMs = 1200;

    StatusDot(QColor color, bool live, QWidget* parent = nullptr);

    void setColor(QColor color);
    void setLive(bool live);
    QColor color() const { return color_; }
    bool live() const { return live_; }
    // Whether the halo is drawn now (live, motion allowed).
    bool showsHalo() const;
    bool pulsing() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void followPulse();

    QColor color_;
    bool live_;
    QVariantAnimation* pulse_;
};
