#pragma once

#include "sensing/CalendarSpan.h"

#include <functional>
#include <vector>

// The numbers match the system calendar's authorisation raw values, which
// settings and records speak in.
enum class CalendarAuthorization { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4 };

// The user's calendars, as spans only. Main thread; reads block briefly.
class CalendarSource {
public:
    virtual ~CalendarSource() = default;

    virtual CalendarAuthorization authorization() const = 0;
    // Asks for full access; `completion` gets the answer on any thread.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
    // Every event of every calendar that overlaps [from, to) (see
    // CalendarSpan::overlaps), in the calendars' own order.
    virtual std::vector<CalendarSpan> events(WallTime from, WallTime to) const = 0;
};
