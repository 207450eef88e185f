#pragma once

#include "flip_timer/FlipMoments.h"
#include "platform/Clock.h"
#include "platform/ScreenRect.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FlipTimerModel;

// One of the clock's two windows, as the controller drives it: a frameless
// window over everything that never takes the focus. Frames are in the
// screens' y-up coordinates. Main thread.
class FlipTimerPanel {
public:
    struct Size {
        double width = 0;
        double height = 0;
    };

    virtual ~FlipTimerPanel() = default;

    virtual ScreenRect frame() const = 0;
    virtual void setFrame(const ScreenRect& frame) = 0;
    virtual void setAlpha(double alpha) = 0;
    // Brings it up over every other window, without the focus.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    // The frame of the screen it is on; none before it was placed.
    virtual std::optional<ScreenRect> screenFrame() const = 0;
    // Moves to `frame` and `alpha` over `duration`; `done` runs when the
    // move ends, unless stopAnimation or another animate came first.
    // Without a compositor it lands at once.
    virtual void animate(const ScreenRect& frame, double alpha, Seconds duration, std::function<void()> done) = 0;
    virtual void stopAnimation() = 0;

    // The clock's window: the only places that take the pointer (the rest
    // of the window lets it through) and the accessible button's name.
    virtual void setFaces(const std::vector<ScreenRect>& faces) = 0;
    virtual void setLabel(const std::string& label) = 0;

    // The moment window: shows the card; answers the window's size, the
    // card padded on every side.
    virtual Size showMoment(FlipMoments::Moment moment) = 0;
};

// Makes the two windows. The clock's reports a click, the pointer entering
// or leaving its faces and the button going down or up through `Host`.
class FlipTimerPanels {
public:
    struct Host {
        std::function<void()> onClick;
        std::function<void(bool)> onHover;
        std::function<void(bool)> onPress;
    };

    virtual ~FlipTimerPanels() = default;
    virtual std::unique_ptr<FlipTimerPanel> makeClock(FlipTimerModel& model, Host host) = 0;
    virtual std::unique_ptr<FlipTimerPanel> makeMoment() = 0;
};
