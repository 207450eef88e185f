#include "platform/LiveAccessibilityTrust.h"

#include "platform/X11Desktop.h"

#include <xcb/xcb.h>

LiveAccessibilityTrust::LiveAccessibilityTrust(X11EventThread& events) : events_(events) {}

LiveAccessibilityTrust::~LiveAccessibilityTrust() = default;

bool LiveAccessibilityTrust::isTrusted() const
{
    if (watched_.load(std::memory_order_acquire)) return trusted_.load(std::memory_order_acquire);
    std::lock_guard lock(mutex_);
    if (!connected_) {
        // Connected on first use, so start-up does not wait for it.
        connected_ = true;
        desktop_ = X11Desktop::connect();
        if (desktop_) {
            watching_ = events_.watch([this](X11Desktop& desktop) { return readWindowManager(desktop); },
                                      [this](X11Desktop& desktop, const X11EventThread::Events& events) { return windowManagerChanged(desktop, events); });
        }
    }
    return desktop_ && desktop_->hasWindowManager();
}

bool LiveAccessibilityTrust::readWindowManager(X11Desktop& desktop) const
{
    if (!watched_.load(std::memory_order_relaxed)) desktop.watchProperties(desktop.root(), true);
    // The check window is watched before it is read again, so a window
    // manager that quits in between is not missed. The connection is shared,
    // and a window has one event mask per connection: the check window is
    // never a client window, whose properties the running applications'
    // watcher asks for.
    auto check = desktop.windowManagerCheck();
    while (check && *check != check_) {
        check_ = *check;
        desktop.watchStructure(*check);
        check = desktop.windowManagerCheck();
    }
    trusted_.store(check.has_value(), std::memory_order_release);
    watched_.store(true, std::memory_order_release);
    return true;
}

bool LiveAccessibilityTrust::windowManagerChanged(X11Desktop& desktop, const X11EventThread::Events& events) const
{
    bool changed = false;
    for (const auto* event : events) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            changed = changed || (notify->window == desktop.root() && desktop.isWindowManagerCheckAtom(notify->atom));
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (destroyed->window == check_) {
                check_ = 0;
                changed = true;
            }
        }
    }
    if (!changed) return false;
    readWindowManager(desktop);
    return true;
}
