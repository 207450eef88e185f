#pragma once

#include "interventions/BlockOverlay.h"
#include "platform/ScreenInfo.h"

#include <functional>
#include <memory>
#include <string>

// One plate of the block on one screen. Destroying it takes the plate down.
class OverlayPlate {
public:
    virtual ~OverlayPlate() = default;
    // The status line under the headline changed while the plate is up; the
    // rest of the plate, a hold under way included, stays as it is.
    virtual void setContext(const std::string& context) = 0;
};

// Puts up the block's plates. Live: one unmanaged full-screen window per
// screen; tests: a recording fake. Main thread.
class OverlayPanelFactory {
public:
    struct Actions {
        std::function<void()> back;
        std::function<void()> override;
    };

    virtual ~OverlayPanelFactory() = default;

    // A plate covering `screen` with `content`. The one plate put up with
    // `takesFocus` receives the keyboard, so Return reaches "Back to work".
    virtual std::unique_ptr<OverlayPlate> putUp(const BarGeometry::Screen& screen, const BlockOverlay::Content& content,
                                                bool takesFocus, Actions actions) = 0;
};
