/*
 * Runs the menu-bar sweeps off the main thread and folds their results into the kept reading.
 * measure runs one sweep at a time on the serial queue, and its result is posted back to the main
 * queue for finish. finish replaces only the halves it measured, stamps the times, starts any
 * queued follow-up, then runs onChange and the callbacks that waited. start hooks activation and
 * screen changes, and shelfIsUp drives the timed re-measure.
 */
#include "flip_timer/MenuBarRoom.h"

#include "flip_timer/MenuBarSweep.h"
#include "platform/MenuBarAX.h"
#include "platform/RunningApps.h"
#include "platform/ScreenInfo.h"
#include "platform/SerialQueue.h"

MenuBarRoom::MenuBarRoom(MenuBarAX& ax, SerialQueue& sweeps, MainQueue& queue, const Clock& clock, RunningApps& apps, ScreenInfo& screens)
    : ax_(ax), sweeps_(sweeps), queue_(queue), clock_(clock), apps_(apps), screens_(screens)
{
}

void MenuBarRoom::start()
{
    // Each observer is guarded by the lifetime token, so an event arriving after destruction does
    // nothing.
    observers_.push_back(apps_.onActivated(alive_.guard([this](const std::optional<AppInstance>&) { measure(Half::menus); })));
    observers_.push_back(screens_.changed().subscribe(alive_.guard([this] { measure(Half::both); })));
    measure(Half::both);
}

void MenuBarRoom::measure(Half half, std::function<void()> then)
{
    if (then) nextWaiting_.push_back(std::move(then));
    if (inFlight_) {
        // The first wish is kept and a repeat of it stays as it is; a different one widens to
        // both, so menus and then items queue both.
        queued_ = !queued_ || *queued_ == half ? half : Half::both;
        return;
    }
    inFlight_ = true;
    // Callbacks given from now on wait for the next measurement.
    auto done = alive_.guard([this, half, waiting = std::move(nextWaiting_)](Frames menus, Frames items) mutable {
        finish(half, std::move(menus), std::move(items), std::move(waiting));
    });
    nextWaiting_.clear();
    // A half that is not asked for stays none, and finish does not copy it into the reading.
    sweeps_.async([&ax = ax_, &queue = queue_, &clock = clock_, half, done = std::move(done)]() mutable {
        Frames menus;
        Frames items;
        if (half != Half::items) menus = MenuBarSweep::menus(ax);
        if (half != Half::menus) items = MenuBarSweep::items(ax, clock);
        queue.post([done = std::move(done), menus = std::move(menus), items = std::move(items)]() mutable {
            done(std::move(menus), std::move(items));
        });
    });
}

void MenuBarRoom::finish(Half half, Frames menus, Frames items, std::vector<std::function<void()>> waiting)
{
    const WallTime now = clock_.now();
    // Starts from a copy, so the half that was not measured keeps its earlier frames and time.
    MenuBarReading next = reading_;
    if (half != Half::items) {
        next.menus = std::move(menus);
        menusAt_ = now;
    }
    if (half != Half::menus) {
        next.items = std::move(items);
        itemsAt_ = now;
    }
    next.at = now;
    reading_ = std::move(next);
    // Cleared before the follow-up so that measure starts a sweep rather than queueing the wish
    // again.
    inFlight_ = false;
    if (queued_) {
        const Half follow = *queued_;
        queued_.reset();
        measure(follow);
    }
    onChange();
    for (auto& callback : waiting) callback();
}

void MenuBarRoom::shelfIsUp(bool up)
{
    if (!up) {
        timer_.cancel();
        return;
    }
    // A pending timer is left alone, so repeated calls with up do not push the 12 s period back.
    if (timer_.pending()) return;
    timer_ = queue_.every(kShelfRemeasure, [this] { measure(Half::both); });
}
