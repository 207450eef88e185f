#pragma once

#include "platform/Clock.h"
#include "records/ZoneDay.h"

#include <optional>
#include <string>
#include <vector>

// The pure rules of the daily loop: a usual time of day learned from past
// times, and the texts of the morning invitation, the evening line and the
// week line. Times of day are minutes after local midnight.
namespace DayRhythm {

// The lower middle value; 0 for none.
int median(std::vector<int> values);
// The median of the last 14 values from 0 to 1439, raised to `floor`;
// `fallback` with two values or fewer.
int bounded(const std::vector<int>& values, int floor, int fallback);

} // namespace DayRhythm

namespace MorningInvitation {

struct Arm {
    WallTime fireAt;
    std::optional<int> boundaryMinutes; // the first timed event after the morning time

    bool operator==(const Arm&) const = default;
};

struct Text {
    std::string title;
    std::string body;
    bool operator==(const Text&) const = default;
};

Text text(const std::optional<std::string>& boundaryTime);

} // namespace MorningInvitation

namespace EveningLine {

struct Session {
    std::string title;
    int minutes = 0;
    std::string outcome;
    bool operator==(const Session&) const = default;
};

// "Two" to "Nine" as words; any other number in digits.
std::string count(int n);
// "A", "A and B", "A, B and C".
std::string list(const std::vector<std::string>& items);
std::string body(const std::vector<Session>& sessions);

} // namespace EveningLine

namespace WeekRecord {

struct Facts {
    int sessions = 0;
    int heldMinutes = 0;
    int finished = 0;
    bool operator==(const Facts&) const = default;
};

struct Session {
    WallTime startedAt;
    int minutes = 0;
    std::string outcome;
};

// Monday 00:00 of the week of `now`, whatever the locale's first weekday.
WallTime weekStart(WallTime now, ZoneDay::Zone zone);
Facts facts(const std::vector<Session>& sessions, WallTime now, ZoneDay::Zone zone);
// "4 sessions · 2 h held · 2 finished"; none without a session.
std::optional<std::string> line(const Facts& facts);

} // namespace WeekRecord
