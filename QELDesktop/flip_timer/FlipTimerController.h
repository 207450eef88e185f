#pragma once

#include "flip_timer/FlipMoments.h"
#include "flip_timer/FlipTimerModel.h"
#include "flip_timer/FlipTimerPlacement.h"
#include "flip_timer/FlipTimerPanel.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenInfo.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"
#include "records/SessionView.h"
#include "session/SessionChangeHub.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DisplayOptions;
class FlipTextMeasure;
class MenuBarRoom;
class PowerEvents;
class TextScale;
class UserDefaults;

// The session clock at the top of the screen: decides whether it shows,
// where and with which pieces, feeds the model the views draw, re-reads the
// live session on every change and again just after the shown minute
// changes, and runs its arrival, exit, hover and moment cards. Main thread.
// Every delayed step is a timer member or a posted step guarded by this
// object's lifetime, and checks the generation it was scheduled under;
// destruction cancels them all.
class FlipTimerController final : public SessionChangeHub::FlipTimerController {
public:
    static constexpr Seconds kRoomFreshness{1.5};
    static constexpr Seconds kTickSlack{0.01};
    static constexpr Seconds kShine{1.8};
    static constexpr Seconds kExit{0.45};
    static constexpr Seconds kHoverOff{0.35};
    static constexpr Seconds kMomentStay{5.2};
    static constexpr Seconds kMomentFade{0.35};
    static constexpr double kMomentSlide = 6;
    static constexpr double kMomentPadding = 24;
    static constexpr double kHoverGrow = 3;

    struct Parts {
        MainQueue& queue;
        const Clock& clock;
        UserDefaults& defaults;
        ScreenInfo& screens;
        MenuBarRoom& room;
        DisplayOptions& display;
        TextScale& textScale;
        PowerEvents& power;
        const FlipTextMeasure& measure;
        FlipTimerPanels& panels;
    };

    explicit FlipTimerController(Parts parts);
    ~FlipTimerController() override;
    FlipTimerController(const FlipTimerController&) = delete;
    FlipTimerController& operator=(const FlipTimerController&) = delete;

    // The live session; none without one.
    std::function<std::optional<SessionView::Active>()> session = [] { return std::nullopt; };
    // A click on the clock.
    std::function<void()> openCoach = [] {};
    // Used in place of the desktop's reduced motion when set.
    std::optional<bool> reduceMotionOverride;

    // Installs the observers and the room, then refreshes. Once.
    void start();
    void refresh() override;
    // The block overlay came up or went down.
    void setBlockUp(bool up);
    void hoverChanged(bool hovering);
    void showMoment(FlipMoments::Moment moment);
    void hideMoment(bool animated);
    void noteBackOnTask();
    // The coach card's frame while it shows; a frame hides the moment card
    // and the hover.
    void setCoachCard(std::optional<ScreenRect> frame);

    bool isVisible() const { return isVisible_; }
    // Visible and its layout shows the digits: the tray need not count down.
    bool shelfShowsTime() const;
    const FlipTimerModel& model() const { return model_; }
    FlipTimerModel& model() { return model_; }
    const std::optional<ScreenRect>& coachCard() const { return coachCard_; }
    // The clock's window while it shows: the coach card hangs from it.
    const FlipTimerPanel* panel() const { return isVisible_ ? panel_.get() : nullptr; }
    // The screen the clock's window is on, else the one it would choose.
    std::optional<ScreenRect> panelScreen() const;
    // The clock's faces, in screen coordinates.
    std::vector<ScreenRect> faceRects() const;
    std::optional<BarGeometry::Screen> shelfScreen() const;
    bool awaitingRoom() const { return awaitingRoom_; }
    bool ticking() const { return tick_.pending(); }

private:
    std::pair<ScreenRect, FlipFit::Layout> placed(const FlipReading& reading);
    ScreenRect placedFrame(bool grownByHover);
    void present(const FlipReading& reading, WallTime now);
    void arrive(const ScreenRect& frame, bool running);
    void hide();
    void updateFaces();
    bool reduceMotion() const;
    double textFactor() const;

    MainQueue& queue_;
    const Clock& clock_;
    UserDefaults& defaults_;
    ScreenInfo& screens_;
    MenuBarRoom& room_;
    DisplayOptions& display_;
    TextScale& textScale_;
    PowerEvents& power_;
    const FlipTextMeasure& measure_;
    FlipTimerPanels& panels_;

    FlipTimerModel model_;
    bool isVisible_ = false;
    std::unique_ptr<FlipTimerPanel> panel_;
    std::unique_ptr<FlipTimerPanel> momentPanel_;
    std::vector<ScreenRect> faces_;
    FlipMoments moments_;
    bool blockUp_ = false;
    std::optional<FlipTimerPlacement> lastPlacement_;
    bool awaitingRoom_ = false;
    bool started_ = false;
    std::vector<Subscription> observers_;
    int flipGeneration_ = 0;
    int momentGeneration_ = 0;
    int motionGeneration_ = 0;
    std::optional<ScreenRect> coachCard_;
    // Timers call back into this object: each dies with it.
    TimerHandle tick_;
    TimerHandle flipEnd_;
    TimerHandle shineEnd_;
    TimerHandle motion_;
    TimerHandle momentHide_;
    LifetimeToken alive_;
};
