#pragma once

#include "platform/Clock.h"

// One calendar event as a span of time. Nothing else of an event (title,
// place, people) is ever read.
struct CalendarSpan {
    WallTime start;
    WallTime end;
    bool allDay = false;

    // The calendar's notion of "in the interval [from, to)": it starts
    // before `to` and ends after `from`; an event of no length counts when
    // it lies inside.
    bool overlaps(WallTime from, WallTime to) const
    {
        if (start == end) return start >= from && start < to;
        return start < to && end > from;
    }

    bool operator==(const CalendarSpan&) const = default;
};

// The next calendar boundary from now.
struct CalendarEdge {
    enum class Kind {
        clearUntil, // nothing on now; `date` is the next timed event's start
        busyUntil,  // a timed event is on; `date` ends the run that holds the user
    };
    Kind kind = Kind::clearUntil;
    WallTime date;
    bool operator==(const CalendarEdge&) const = default;
};

// One of today's events as the coach receives it.
struct CalendarEvent {
    double startMs = 0; // milliseconds since 1970, not rounded
    double endMs = 0;
    bool allDay = false;
    bool operator==(const CalendarEvent&) const = default;
};
