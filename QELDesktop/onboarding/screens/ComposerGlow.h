#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// Draws attention to a text field: a ring around it while `on`, and one
// bright arc running once around each time it is switched on. It lays
// itself over the field's parent, takes no clicks and is hidden from
// assistive tools.
//
// The arc runs when the glow is turned on, and again when the field is
// shown anew while it is on; under reduce motion only the steady ring
// shows. The animation's timer is a member, so it ends with the glow.
// Main thread.
class ComposerGlow final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 4;
    static constexpr double kRingWidth = 1.5;
    static constexpr double kArcWidth = 3;
    static constexpr double kArcLength = 0.18; // of the outline
    static constexpr double kSweepSeconds = 1.1;
    static constexpr double kFadeSeconds = 0.3;
    // Room around the field for the shadows' blur.
    static constexpr int kBleed = 10;

    // Where the arc stands `seconds` after its run began: its head along
    // the outline (0 to 1, ease-in-out over the sweep) and its opacity
    // (1 through the sweep, then an ease-out to 0).
    struct Frame {
        double sweep = 0;
        double opacity = 0;
        bool operator==(const Frame&) const = default;
    };
    static Frame frameAt(double seconds);
    // The arc's start along the outline for a head at `sweep`.
    static double arcStart(double sweep);

    explicit ComposerGlow(QWidget* field);

    void setOn(bool on);
    bool isOn() const { return on_; }

    // Whether an arc is running now, and where it stands.
    bool sweeping() const { return ticker_.isActive(); }
    Frame frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runSweep();
    void stopSweep();
    void follow();
    void tick();
    const QImage& ringShadow();

    QPointer<QWidget> field_;
    bool on_ = false;
    Frame frame_;
    QElapsedTimer sweepClock_;
    QTimer ticker_;
    QImage ringShadow_;
    QPointF ringShadowAt_;
    QSize ringShadowSize_;
    QColor ringShadowColor_;
};
