#pragma once

#include "platform/Clock.h"
#include "store/SessionView.h"

#include <optional>
#include <string>

// The clock arithmetic of the live session. Time left is measured against
// active time (wall time less pauses and stuck time), so every pause moves
// the effective end later. Pure.
namespace SessionClock {

// Planned end − planned start in milliseconds; nothing when either is
// missing or the length is not above 0.
std::optional<double> committedLengthMs(const SessionView::Active& active);

// Committed length − active time at `now`, negative once over; nothing
// without a committed length or an actual start.
std::optional<double> remainingMs(const SessionView::Active& active, WallTime now);

// Whole minutes left, rounded up and at least 1 while time is left; 0 once
// none is left.
std::optional<int> minutesLeft(const SessionView::Active& active, WallTime now);

// Whole minutes past the plan; nothing before a full minute is over.
std::optional<int> minutesOver(const SessionView::Active& active, WallTime now);

// Hours and minutes: "45m", "1h 0m", "2h 5m" (the name `long` is taken
// by the language).
std::string longLabel(int minutes);

} // namespace SessionClock
