#pragma once

#include "platform/MainQueue.h"
#include "sensing/CalendarSource.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace date {
class time_zone;
}

// Answers when the user is free and when meetings take them away, from
// event start and end times only. Keeps nothing between calls: every call
// asks the calendars anew, and only with full access. Main thread.
class CalendarReader {
public:
    // The calendar arithmetic (start of day, one calendar day on) follows a
    // time zone.
    using Zone = const date::time_zone*;

    CalendarReader(CalendarSource& source, MainQueue& queue, std::function<Zone()> currentZone)
        : source_(source), queue_(queue), currentZone_(std::move(currentZone))
    {
    }

    // Free until the next timed event starts, or busy until the run of
    // meetings on now ends; none without access or with nothing ahead today.
    std::optional<CalendarEdge> edge(WallTime now) const;
    static std::optional<CalendarEdge> edge(const std::vector<CalendarSpan>& spans, WallTime now);

    // The minute of the day at which the first timed event starting after
    // `after` minutes past the day's start begins.
    std::optional<int> boundaryMinutes(WallTime on, int after, Zone calendar) const;

    // The events from `from` to the end of that day, all-day ones too.
    std::optional<std::vector<CalendarSpan>> spans(WallTime on, WallTime from, Zone calendar) const;

    // Today's timed events not yet over, earliest first, at most `limit`.
    std::vector<CalendarEvent> todayEvents(WallTime now, std::size_t limit) const;

    // Asks for access; `completion` runs later on the main queue.
    void requestAccess(std::function<void(bool granted)> completion);

    // The start of the day of `t` in `zone`.
    static WallTime startOfDay(WallTime t, Zone zone);
    // The start of the next day after the day of `t` in `zone`.
    static WallTime startOfNextDay(WallTime t, Zone zone);

private:
    bool fullAccess() const { return source_.authorization() == CalendarAuthorization::fullAccess; }
    // The start of today in the user's zone plus exactly 86400 s (not the
    // next midnight on a day the clocks change).
    WallTime horizon(WallTime now) const;

    CalendarSource& source_;
    MainQueue& queue_;
    std::function<Zone()> currentZone_;
};
