#pragma once

#include "session/SessionChangeHub.h"

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// The flip clock.
class StandInFlipTimer final : public SessionChangeHub::FlipTimerController {
public:
    void refresh() override {}
    void start() {}
    void noteBackOnTask() {}
    bool isVisible() const { return false; }
};
