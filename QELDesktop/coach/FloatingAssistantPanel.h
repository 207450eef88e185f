#pragma once

#include "coach/AssistantPanel.h"
#include "coach/CoachPanelWindow.h"
#include "platform/MainQueue.h"
#include "platform/ScreenInfo.h"
#include "platform/TimerHandle.h"

#include <functional>
#include <list>
#include <memory>
#include <optional>

class AssistantModel;

// Where the card anchors: the screen to place it on and the width of the
// clock's shelf it grows out of, each when the clock shows.
struct CoachAnchor {
    std::optional<ScreenRect> screen;
    std::optional<double> shelfWidth;
    bool operator==(const CoachAnchor&) const = default;
};

// The coach card's controller: opens the card's window under the clock or
// at the top centre of the screen, keeps it sized to the card and centred
// until the user drags it, reports the card's frame to the clock, answers
// the card's keys and fades the window out on close. It installs the
// model's `onDismiss` and `pointerIsOverCard`.
//
// Main thread. The model outlives it. Window events, the presence flip a
// turn after showing and the close after the fade hold it weakly through
// `lifetime_`; destroying it closes every window at once.
class FloatingAssistantPanel final : public AssistantPanel {
public:
    static constexpr double kMargin = 18;
    static constexpr Seconds kFade{0.26};

    FloatingAssistantPanel(AssistantModel& model, CoachPanelWindows& windows, const ScreenInfo& screens, MainQueue& queue);
    ~FloatingAssistantPanel() override;

    // Asked at every show; none by default.
    std::function<CoachAnchor()> anchorProvider;
    // The card's frame, or none when it closes or the user moved it.
    std::function<void(std::optional<ScreenRect>)> onCardFrame;

    bool isOpen() const override { return window_ != nullptr; }
    void show() override;
    void showUninvited() override;
    void hide() override;
    bool announceDrift(DriftOffer offer, std::string label, std::string carrying) override;

    // The card's content has a new fitting size.
    void fit(double width, double height);
    bool handleKey(CoachPanelKeys::Press press);

    // The card's frame while it is up.
    std::optional<ScreenRect> cardFrame() const;
    bool userMoved() const { return userMoved_; }
    ScreenPoint anchor() const { return anchor_; }
    const CoachAnchor& anchorNow() const { return anchorNow_; }
    double pillWidth() const { return pillWidth_; }
    CoachPanelWindow* window() const { return window_.get(); }

private:
    void open(bool takeKeyboard);
    void moved(bool byDrag);
    void resized();
    std::optional<BarGeometry::Screen> placementScreen() const;
    void reportFrame(ScreenRect panelFrame);

    AssistantModel& model_;
    CoachPanelWindows& windows_;
    const ScreenInfo& screens_;
    MainQueue& queue_;
    std::unique_ptr<CoachPanelWindow> window_;
    std::list<std::unique_ptr<CoachPanelWindow>> fading_;
    std::list<TimerHandle> closes_; // members, so their work may capture `this`
    ScreenPoint anchor_;
    bool userMoved_ = false;
    CoachAnchor anchorNow_;
    double pillWidth_ = 200;
    int generation_ = 0;
    std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);
};
