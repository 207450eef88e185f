#pragma once

#include "panel/PanelModel.h"
#include "platform/Signal.h"
#include "shaping/DayDumpModel.h"

#include <cstdint>
#include <functional>

// When the day dump pane takes in a dump from elsewhere: on coming on
// screen, on a new published revision and on a refresh request, each only
// while the day dump is switched on, the model is not busy and not
// proposing; the initial counters fire nothing. A coach-authored dump
// drops the user's ticks first. It follows the panel model through a
// direct subscription: the actions table publishes the record of the
// model's own call before completing it, so that revision is seen while
// the model is still busy and not taken in again (which would empty the
// say line the call just set). Main thread.
class DayDumpFeed {
public:
    DayDumpFeed(PanelModel& model, DayDumpModel& dump, std::function<bool()> dayDumpOn);

    void appeared();

private:
    bool open() const;
    void changed();

    PanelModel& model_;
    DayDumpModel& dump_;
    std::function<bool()> dayDumpOn_;
    std::int64_t revision_;
    std::int64_t refresh_;
    Subscription subscription_;
};
