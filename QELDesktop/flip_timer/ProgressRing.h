#pragma once

#include "kit/Palette.h"

#include <QWidget>

class QVariantAnimation;

// A circular progress ring: a full track circle and, over it, an arc from
// twelve o'clock clockwise for the value, with an optional label centred
// in it. It grows in from empty `entranceDelay` after it first shows, and
// later values ease to their new arc; under Reduce Motion it jumps. The
// colours resolve from the palette at each paint. Main thread; the
// animation is a child and ends with the ring.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    struct Tone {
        Palette::Color color;
        double opacity = 1.0;
    };

    static constexpr int kGrowMs = 550;

    ProgressRing(double value, Tone tint, Tone track, double size, double lineWidth, double entranceDelay, QWidget* label = nullptr,
                 QWidget* parent = nullptr);

    void setValue(double value);
    void setTones(Tone tint, Tone track);
    double value() const { return value_; }
    bool grown() const { return grown_; }
    // The fraction drawn at this moment.
    double drawnNow() const { return drawn_; }
    Tone tint() const { return tint_; }
    Tone track() const { return track_; }
    double lineWidth() const { return lineWidth_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void easeTo(double target, int delayMs);

    double value_;
    Tone tint_;
    Tone track_;
    double lineWidth_;
    double entranceDelay_;
    bool grown_ = false;
    double drawn_ = 0;
    QVariantAnimation* ease_;
};
