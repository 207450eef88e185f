#pragma once

#include "flip_timer/MenuBarReading.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"

#include <functional>
#include <optional>
#include <vector>

class MenuBarAX;
class RunningApps;
class ScreenInfo;
class SerialQueue;

// Keeps the latest reading of the top bands. Reads run on `sweeps`, one at
// a time; wishes that come while one runs fold into a single follow-up.
// Results come back on the main queue, where every field lives; then
// onChange runs, then the callbacks of that measurement in the order they
// were given. Re-measures when another application comes to the front
// (menus), when the screens change (both; a changed work area is one) and
// every 12 s while the shelf is up. Destruction cancels the timer and the
// observers, and a sweep that finishes later does nothing.
class MenuBarRoom {
public:
    enum class Half { menus, items, both };

    static constexpr Seconds kShelfRemeasure{12.0};

    MenuBarRoom(MenuBarAX& ax, SerialQueue& sweeps, MainQueue& queue, const Clock& clock, RunningApps& apps, ScreenInfo& screens);

    // Watches the desktop and measures both halves. Once, after onChange is set.
    void start();
    // `then` runs after a measurement that started no earlier than this call.
    void measure(Half half, std::function<void()> then = nullptr);
    void shelfIsUp(bool up);

    const MenuBarReading& reading() const { return reading_; }
    WallTime menusAt() const { return menusAt_; }
    WallTime itemsAt() const { return itemsAt_; }
    bool shelfTimerRuns() const { return timer_.pending(); }

    std::function<void()> onChange = [] {};

private:
    using Frames = std::optional<std::vector<ScreenRect>>;
    void finish(Half half, Frames menus, Frames items, std::vector<std::function<void()>> waiting);

    MenuBarAX& ax_;
    SerialQueue& sweeps_;
    MainQueue& queue_;
    const Clock& clock_;
    RunningApps& apps_;
    ScreenInfo& screens_;
    MenuBarReading reading_;
    std::vector<Subscription> observers_;
    TimerHandle timer_; // calls back into this: cancelled with it
    std::vector<std::function<void()>> nextWaiting_;
    bool inFlight_ = false;
    WallTime menusAt_{};
    WallTime itemsAt_{};
    std::optional<Half> queued_;
    LifetimeToken alive_;
};
