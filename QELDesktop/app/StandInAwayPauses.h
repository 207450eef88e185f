#pragma once

#include <string>

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// Away pauses, idle and overtime checks of the live session.
class StandInAwayPauses {
public:
    void pauseForAway(const std::string& /*cause*/) {}
    void checkAwayReturn() {}
    void checkAwayIdle() {}
    void checkOvertime() {}
};
