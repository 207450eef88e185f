#pragma once

#include "platform/Clock.h"
#include "records/ZoneDay.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class LocaleFormats;

// Planned times of day: texts of hours, a colon and minutes ("9:30",
// "14:05"), read into minutes after midnight, shown as the user's clock
// shows them, and the planned items whose time has just come. Pure.
namespace Scheduler {

struct Upcoming {
    std::string id;
    std::string title;
    std::optional<std::string> plannedAt;
    bool operator==(const Upcoming&) const = default;
};

struct Due {
    std::string commitmentId;
    std::string title; // untrimmed
    std::string at;    // the planned text as stored
    bool operator==(const Due&) const = default;
};

// Hour 0-23 and minute 0-59, both plain decimal digits, split at ":" with
// empty parts dropped (so "9::30" is 570); nothing for anything else.
std::optional<int> minutes(std::string_view text);
int localMinutes(WallTime date, ZoneDay::Zone zone);
// The key an announcement is remembered by: id "@" planned text.
std::string firedKey(const std::string& id, const std::string& plannedAt);
// Items planned from `graceMinutes` ago up to now, not yet fired, by
// planned text (compared as text, stable).
std::vector<Due> due(WallTime now, const std::function<int(WallTime)>& minutesOfDay, const std::vector<Upcoming>& commitments,
    const std::set<std::string>& fired, int graceMinutes);

// The clock text of a planned time ("9:30 AM"); nothing when it does not read.
std::optional<std::string> clockLabel(std::string_view text, const LocaleFormats& locale);

} // namespace Scheduler

// The times behind the pick-a-time choices: on five minutes, later than
// now, today, and not after 23:30.
namespace PickTime {

std::optional<WallTime> roundedUp(WallTime date, ZoneDay::Zone zone);
std::optional<WallTime> inAnHour(WallTime now, ZoneDay::Zone zone);
std::optional<WallTime> laterToday(WallTime now, ZoneDay::Zone zone);

struct Range {
    WallTime from;
    WallTime to;
    bool operator==(const Range&) const = default;
};
std::optional<Range> chooseRange(WallTime now, ZoneDay::Zone zone);

} // namespace PickTime
