#pragma once

#include "platform/AccessibilityTrust.h"
#include "platform/MainQueue.h"
#include "platform/RunningApps.h"

#include <functional>

// Turns every change of the user's focus (another application in front, a
// different window of the frontmost one, a changed title there) into one
// signal, 0.2 s after the last of a burst. It reads nothing itself. Main
// thread; stop() or destruction cancels a signal not yet delivered.
class FocusEvents {
public:
    static constexpr Seconds kDebounce{0.2};

    FocusEvents(RunningApps& apps, const AccessibilityTrust& trust, MainQueue& queue)
        : apps_(apps), trust_(trust), queue_(queue)
    {
    }
    ~FocusEvents() { stop(); }
    FocusEvents(const FocusEvents&) = delete;
    FocusEvents& operator=(const FocusEvents&) = delete;

    void start(std::function<void()> onChange);
    void stop();

private:
    void appActivated();
    // Follows the frontmost application's window and title changes, while
    // window observation is allowed at the moment of attaching.
    void attach();
    void detach() { windowChanged_.reset(); }
    void fire();

    RunningApps& apps_;
    const AccessibilityTrust& trust_;
    MainQueue& queue_;
    std::function<void()> onChange_;
    Subscription activated_;
    Subscription windowChanged_;
    TimerHandle pending_; // a member: destroying this object cancels it, so it may capture `this`
};
