#pragma once

#include "demo/CameraSpring.h"
#include "demo/LoopDemo.h"
#include "demo/LoopStageView.h"
#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <QSizeF>
#include <QWidget>
#include <memory>
#include <optional>

class Appearance;
class DisplayOptions;
class LoopBeatsView;
class LoopDriver;
class MainQueue;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;
class TextScale;
class TextSized;

// Plays the loop demo: a clock turns the moment into the script's phase,
// typed count and countdown, which the stage shows over the demo's own
// driver, framed as a whole desktop with the beat rail beneath, as a
// close-up whose camera springs to what matters in each phase, or bare,
// filling a size. The stage sits in a graphics scene so that it can be
// scaled; it is disabled and lets the pointer through. Assistive
// technology sees one element, labelled with what the demo shows.
//
// Main thread. The clock (20 frames a second) runs only while the view is
// shown and neither paused, fixed at a moment nor reduced; it is a member,
// so it dies with the view, and so does the driver with its model.
class LoopDemoView final : public QWidget {
    Q_OBJECT
public:
    struct Host {
        MainQueue& queue;
        const Clock& clock;
        const DisplayOptions& display;
        TextScale& textScale;
        Appearance& appearance;
    };
    struct Options {
        bool paused = false;
        std::optional<double> at;
        bool reduceMotion = false;
        std::optional<QSizeF> fit;
        LoopDemo::Framing framing = LoopDemo::Framing::desktop;
        std::optional<MonoTime> epoch; // none: the view's own, reset each time it shows
    };

    LoopDemoView(Host host, Options options, QWidget* parent = nullptr);
    ~LoopDemoView() override;

    void setOptions(Options options);
    const Options& options() const { return options_; }
    // Draws the frame of this moment.
    void tick();

    LoopDriver& driver() { return *driver_; }
    LoopStageView* stage() const;
    LoopBeatsView* beats() const { return beats_; }
    CameraFrame camera() const { return spring_.current(); }
    double moment() const;
    bool running() const { return timer_.pending(); }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arm();
    void layoutFraming();
    QSizeF viewport() const;
    MonoTime epoch() const { return options_.epoch.value_or(ownEpoch_); }

    Host host_;
    Options options_;
    std::unique_ptr<LoopDriver> driver_;
    MonoTime ownEpoch_;
    QGraphicsScene* scene_;
    QGraphicsView* view_;
    QGraphicsProxyWidget* proxy_ = nullptr;
    TextSized* root_ = nullptr;
    LoopBeatsView* beats_ = nullptr;
    QWidget* outline_ = nullptr;
    CameraSpring spring_;
    std::optional<double> lastTick_;
    TimerHandle timer_;
};
