#pragma once

#include "platform/PathMonitor.h"

// A network path the test reports by hand.
class FakePathMonitor final : public PathMonitor {
public:
    void start(std::function<void(Status)> onUpdate) override
    {
        ++starts;
        handler_ = std::move(onUpdate);
    }

    // Reports a status as the system would, if started.
    void report(Status status)
    {
        if (handler_) handler_(status);
    }

    int starts = 0;

private:
    std::function<void(Status)> handler_;
};
