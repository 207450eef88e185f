#pragma once

#include "platform/Clock.h"
#include "platform/TimerHandle.h"
#include "records/Growth.h"
#include "visuals/GrowthGeometry.h"

#include <QWidget>
#include <optional>

class MainQueue;

// The user's growth tree as a quiet decoration: curved limbs in the text
// colour with tinted ornaments, standing at the bottom near the right edge.
// Its rings sway at 30 frames a second while `breeze` is on, and the tree
// settles in (a fade from 35 % and a 10-point rise over 1.4 s) when its
// stage rises. It takes no mouse events.
//
// Main thread. The sway and the settle are timers of the view: they run
// only while it is shown and motion is allowed, and die with it.
class GrowthTreeView final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<double> groundY; // the seed glyph's ground; the bottom edge when absent
        double headingBottom = 0;
        double fixtureOpacity = 1;
        double ornamentScale = 1;
    };

    GrowthTreeView(MainQueue& queue, const Clock& clock, Options options, QWidget* parent = nullptr);

    void setGrowth(const Growth& growth, double seed);
    void setBreeze(bool on);
    const Growth& growth() const { return growth_; }
    double settle() const { return settle_; }
    bool swaying() const { return sway_.pending(); }
    bool settling() const { return settleTimer_.pending(); }
    // The breeze's time, for pictures of one moment.
    void holdAt(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool motionAllowed() const;
    void follow();
    double nowSeconds() const;

    MainQueue& queue_;
    const Clock& clock_;
    Options options_;
    Growth growth_;
    double seed_ = 0;
    bool breeze_ = false;
    bool given_ = false; // a record has arrived: before it, nothing rose
    int lastStage_ = -1;
    double settle_ = 1;
    MonoTime settleFrom_{};
    std::optional<double> heldAt_;
    TimerHandle sway_;        // a member: dies with the view, so it may capture `this`
    TimerHandle settleTimer_; // likewise
};
