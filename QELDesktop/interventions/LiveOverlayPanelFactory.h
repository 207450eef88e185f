#pragma once

#include "interventions/OverlayPanelFactory.h"
#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <QMetaObject>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class Appearance;
class MainQueue;
class QWidget;
class TextScale;

// The block's plates on X11: one unmanaged (override-redirect), frameless,
// opaque window per screen, which a window manager cannot move, tile,
// minimise or close, shown on every desktop above every managed window.
//
// The plate on the pointer's screen takes the keyboard, so Return reaches
// "Back to work". While the block is up a focus that moves elsewhere is
// taken back at most four times a second; when something keeps taking it,
// the factory stops and logs. Focus that went to another unmanaged window
// (a screen locker, a menu) is left there. When the last plate goes, the
// keyboard returns to the window that had it. Nothing grabs the keyboard or
// the pointer, and no key or click beside the buttons closes a plate.
// Main thread; the plates' timers are members, so callbacks may use `this`.
class LiveOverlayPanelFactory final : public OverlayPanelFactory {
public:
    LiveOverlayPanelFactory(MainQueue& queue, const Clock& clock, TextScale& scale, Appearance& appearance);
    ~LiveOverlayPanelFactory() override;

    std::unique_ptr<OverlayPlate> putUp(const BarGeometry::Screen& screen, const BlockOverlay::Content& content,
                                        bool takesFocus, Actions actions) override;

private:
    class Plate;

    void plateUp(Plate* plate);
    void plateDown(Plate* plate);
    void focusMoved();
    void retakeFocus();

    MainQueue& queue_;
    const Clock& clock_;
    TextScale& scale_;
    Appearance& appearance_;
    std::vector<Plate*> plates_;
    std::optional<std::uint32_t> previousFocus_; // the X window that had the keyboard before the block
    std::deque<MonoTime> retakes_; // when the focus was taken back, newest last
    bool gaveUp_ = false;
    TimerHandle retake_;
    QMetaObject::Connection focusWatch_;
};
