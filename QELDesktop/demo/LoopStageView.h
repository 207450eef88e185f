#pragma once

#include "demo/LoopPhase.h"
#include "demo/LoopStage.h"
#include "platform/Signal.h"

#include <QWidget>
#include <optional>
#include <string>

class BarView;
class InterventionCard;
class LoopDriver;

// The small drawn desktop the loop demo plays on, 880 × 470 points: the
// menu-bar strip with the mark and a still clock, a work window, a video
// window, the program's real coach card and intervention card over the
// driver's model, and the recap card. What shows follows the phase alone;
// each change of phase eases over 0.35 s on the demo's clock (at once under
// reduce motion). The stage tells the driver of each change: a jump on the
// first frame and on a wrap to the start, else the phase applied, and the
// typed count. The cards see themselves disabled, and the stage takes no
// pointer input. Main thread; the driver outlives the stage.
class LoopStageView final : public QWidget {
    Q_OBJECT
public:
    struct Frame {
        LoopPhase phase = LoopPhase::commitArrive;
        int typed = 0;
        std::optional<std::string> countdown;
        bool muted = false;
        bool reduceMotion = false;
        bool framed = false;
        bool operator==(const Frame&) const = default;
    };

    explicit LoopStageView(LoopDriver& driver, QWidget* parent = nullptr);
    ~LoopStageView() override;

    // One frame at `now`, seconds on the demo's clock. Calls into the
    // driver only on a change.
    void present(const Frame& frame, double now);
    const std::optional<Frame>& frame() const { return frame_; }
    // The elements' current opacities, for tests: coach card, work window,
    // drift window, intervention card, recap.
    LoopStage::Visibility shownNow() const;
    double opacityOfRecap() const { return recap_; }
    BarView* bar() const { return bar_; }
    InterventionCard* intervention() const { return intervention_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Levels {
        double coach = 0, work = 0, drift = 0, card = 0, recap = 0;
    };
    static Levels levelsFor(LoopPhase phase);
    void buildCards();
    void dropCards();
    void place();
    void paintWindow(QPainter& painter, const QRectF& rect, const QString& title, bool video);

    LoopDriver& driver_;
    std::optional<Frame> frame_;
    Levels from_, to_, now_;
    double easeStart_ = 0;
    double recap_ = 0;
    BarView* bar_ = nullptr;
    InterventionCard* intervention_ = nullptr;
    QWidget* recapCard_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* outline_ = nullptr;
    Subscription modelSubscription_;
    Subscription replacedSubscription_;
    Subscription barPresence_;
    Subscription cardPresence_;
};
