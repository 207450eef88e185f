#pragma once

#include "platform/AccessibilityTrust.h"
#include "platform/X11EventThread.h"

#include <atomic>
#include <memory>
#include <mutex>

class X11Desktop;

// On X11 reading other applications' windows and titles needs no grant:
// it works whenever the session runs X11 with a window manager that
// publishes the active window. Under Wayland it never does. Any thread.
// Sensing asks on every change of the foreground, so the answer is kept
// and read again only when the window manager comes or goes: when the
// root's check property changes or the check window is destroyed, seen by
// a watcher on the desktop's event thread.
class LiveAccessibilityTrust final : public AccessibilityTrust {
public:
    explicit LiveAccessibilityTrust(X11EventThread& events);
    ~LiveAccessibilityTrust() override;
    bool isTrusted() const override;

private:
    // On the event thread.
    bool readWindowManager(X11Desktop& desktop) const;
    bool windowManagerChanged(X11Desktop& desktop, const X11EventThread::Events& events) const;

    X11EventThread& events_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<X11Desktop> desktop_; // asked directly until the watcher has its first answer
    mutable bool connected_ = false;
    mutable std::atomic<bool> watched_{false};
    mutable std::atomic<bool> trusted_{false};
    mutable std::uint32_t check_ = 0; // the check window being watched; the watcher's own
    mutable X11EventThread::Watch watching_; // last: it is removed before anything it touches goes
};
