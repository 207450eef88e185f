#pragma once

#include "platform/Signal.h"

#include <functional>
#include <memory>

// Sleep, wake and screen lock of this machine, on the main thread.
class PowerEvents {
public:
    // While any copy of the hold handed to a sleep observer is alive (and
    // for a few seconds at most), the machine waits before it suspends, so
    // an observer can finish a short request first. Drop it when done.
    using SleepHold = std::shared_ptr<void>;

    virtual ~PowerEvents() = default;

    [[nodiscard]] Subscription onWillSleep(std::function<void(const SleepHold&)> handler)
    {
        return willSleep_.subscribe(std::move(handler));
    }
    [[nodiscard]] Subscription onDidWake(std::function<void()> handler) { return didWake_.subscribe(std::move(handler)); }
    [[nodiscard]] Subscription onLocked(std::function<void()> handler) { return locked_.subscribe(std::move(handler)); }
    [[nodiscard]] Subscription onUnlocked(std::function<void()> handler) { return unlocked_.subscribe(std::move(handler)); }

protected:
    void notifyWillSleep(const SleepHold& hold) { willSleep_.notify(hold); }
    void notifyDidWake() { didWake_.notify(); }
    void notifyLocked() { locked_.notify(); }
    void notifyUnlocked() { unlocked_.notify(); }

private:
    Signal<SleepHold> willSleep_;
    Signal<> didWake_;
    Signal<> locked_;
    Signal<> unlocked_;
};
