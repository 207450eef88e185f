#pragma once

#include "platform/MenuBarAX.h"
#include "platform/ScreenInfo.h"
#include "platform/TopBand.h"

#include <memory>
#include <mutex>

class X11Desktop;
class X11TopStruts;

// The top bands on X11, where there is no global menu bar and no readable
// status-item bar: the only obstacles are the two ends of each screen's
// band (its top panel, else its top 24 points from edge to edge). The
// frontmost application's menus are a 1-point frame at each band's left
// end, this program's status items one at each right end, so the clock's
// pill sits centred in the band, over what a panel draws there. Reads run
// on the menu-bar room's serial queue over a connection of their own; the
// screens come from `screens` on the main thread.
class LiveMenuBarAX final : public MenuBarAX {
public:
    LiveMenuBarAX(ScreenInfo& screens, std::int32_t ownPid);
    ~LiveMenuBarAX() override;

    // An X11 desktop with an EWMH window manager.
    bool trusted() const override;
    std::optional<std::int32_t> frontmost() const override;
    std::vector<std::int32_t> apps() const override { return {ownPid_}; }
    MenuBarRead menuBar(std::int32_t pid) override;
    MenuBarRead extras(std::int32_t pid) override;

    // Each screen's band, in the screens' order, y down from the primary
    // screen's top.
    std::vector<TopBand> bands();

private:
    std::vector<ScreenRect> endFrames(bool left);

    std::int32_t ownPid_;
    std::unique_ptr<X11Desktop> desktop_;
    std::unique_ptr<X11TopStruts> struts_;
    mutable std::mutex mutex_;
    std::vector<BarGeometry::Screen> screens_; // guarded by mutex_
    Subscription screensChanged_;
};
