#pragma once

#include "platform/MainQueue.h"
#include "platform/PathMonitor.h"
#include "platform/WeakGuard.h"

#include <functional>

// Whether the program can reach its backend, and when that changes. The
// monitor may report from any thread; the state changes and the listeners
// run on the main queue, in the order of the reports. Starts online, so a
// first report of a usable path calls nothing. A backend on this machine is
// reachable with no outside network at all.
class Reachability {
public:
    enum class Backend { remote, loopback };

    Reachability(PathMonitor& monitor, MainQueue& queue, Backend backend);

    // Starts watching; later calls do nothing.
    void start();

    bool isOnline() const { return isOnline_; }

    // Called with the new state on every change.
    std::function<void(bool online)> onChange;
    // Called after onChange when the state turns online.
    std::function<void()> onReconnect;

private:
    void update(PathMonitor::Status status);

    PathMonitor& monitor_;
    MainQueue& queue_;
    Backend backend_;
    bool isOnline_ = true;
    bool started_ = false;
    LifetimeToken lifetime_;
};
