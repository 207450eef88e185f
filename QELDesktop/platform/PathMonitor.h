#pragma once

#include <functional>

// Watches whether the machine has a usable network path.
class PathMonitor {
public:
    enum class Status {
        satisfied,   // a usable path
        localOnly,   // only this machine or the local network can be reached
        unsatisfied, // none, or only one that would first need setting up
    };

    virtual ~PathMonitor() = default;

    // Starts reporting: the current status when it is known, then every
    // change. Reports may arrive on any thread. A monitor that cannot learn
    // the status reports nothing.
    virtual void start(std::function<void(Status)> onUpdate) = 0;
};
