#pragma once

#include "platform/Clock.h"

#include <chrono>

#include <string>

// The user's locale and time zone as far as display texts need them: clock
// times, month and weekday names, and the local day of a moment. Main
// thread; answers never fail.
class LocaleFormats {
public:
    virtual ~LocaleFormats() = default;

    // Today's date at that hour (0-23) and minute in the locale's short time
    // style, without a date ("2:30 PM", "14:30").
    virtual std::string shortTime(int hour, int minute) const = 0;
    // The full name of a month, 1 for January to 12, as it stands before a
    // day number ("March").
    virtual std::string monthName(int month) const = 0;
    // The full name of a weekday, 1 for Monday to 7 for Sunday ("Tuesday").
    virtual std::string weekdayName(int isoWeekday) const = 0;
    // Its abbreviated name ("Tue").
    virtual std::string shortWeekdayName(int isoWeekday) const = 0;
    // The local calendar day of a moment, "yyyy-MM-dd".
    virtual std::string dayKey(WallTime time) const = 0;
    // The local time of day of a moment in the short time style ("2:30 PM").
    virtual std::string timeOf(WallTime time) const = 0;
    // The local date of a moment in the abbreviated style ("Mar 4, 2026"),
    // and the same followed by the short time ("Mar 4, 2026, 2:30 PM").
    virtual std::string abbreviatedDate(WallTime time) const = 0;
    virtual std::string abbreviatedDateTime(WallTime time) const = 0;
    // How long before `now` a moment was, in the largest whole unit and in
    // full words ("5 minutes ago", "in 2 days").
    virtual std::string relativeTime(WallTime time, WallTime now) const = 0;

    // The amount and unit a relative time is worded in: the largest unit of
    // which at least one whole fits; negative for the past.
    enum class Unit { second, minute, hour, day, week, month, year };
    struct Span {
        long long count = 0;
        Unit unit = Unit::second;
    };
    static Span span(WallTime time, WallTime now)
    {
        using namespace std::chrono;
        const long long delta = duration_cast<seconds>(time - now).count();
        const long long size = delta < 0 ? -delta : delta;
        struct Step {
            long long seconds;
            Unit unit;
        };
        static constexpr Step kSteps[] = {{365LL * 86400, Unit::year}, {30LL * 86400, Unit::month}, {7LL * 86400, Unit::week},
            {86400, Unit::day}, {3600, Unit::hour}, {60, Unit::minute}};
        for (const auto& step : kSteps)
            if (size >= step.seconds) return {delta / step.seconds, step.unit};
        return {delta, Unit::second};
    }
};
