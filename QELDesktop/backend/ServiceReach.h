#pragma once

#include "backend/BackendConfig.h"
#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <functional>
#include <string>

class MainQueue;

// Whether the backend can be used now, in the words the user is shown: its
// URL refused (and why), its last call left unanswered, or fine. While
// calls go unanswered `retry` is asked every 30 s until one is answered.
//
// Main thread only. `onChange` fires on each change of state; the retry
// timer is a member, so destruction cancels it.
class ServiceReach {
public:
    enum class State { ok, unreachable, refused };

    static constexpr Seconds kRetryEvery{30.0};

    ServiceReach(MainQueue& queue, BackendConfig config);

    // A call to the backend was answered (any status) or went unanswered.
    void noteAnswered(bool answered);

    State state() const;
    // The window's sentence; empty while the backend can be used.
    std::string sentence() const;
    // The status item's tool tip; empty while the backend can be used.
    std::string toolTip() const;

    std::function<void()> onChange;
    std::function<void()> retry;

private:
    MainQueue& queue_;
    BackendConfig config_;
    bool unanswered_ = false;
    // A member: it dies with this object, so its work may capture `this`.
    TimerHandle retryTimer_;
};
