#pragma once

#include "platform/Clock.h"
#include "records/SessionView.h"

#include <optional>
#include <string>

// The live session's committed length and the time left of it, measured
// against active time (wall time less pauses and stuck time), so every
// pause moves the effective end later. Pure functions of the session and a
// given moment.
namespace SessionClock {

// Planned end minus planned start in milliseconds, when both are known and
// the difference is above 0.
std::optional<double> committedLengthMs(const SessionView::Active& session);

// The committed length minus the active time so far; negative once the
// session runs past its planned end. None unless the planned start and end
// and the actual start are known and the committed length is above 0: a
// session that has not really begun has no countdown.
std::optional<double> remainingMs(const SessionView::Active& session, WallTime now);

// Whole minutes left, rounded up and at least 1 while time is left; 0 once
// none is left.
std::optional<int> minutesLeft(const SessionView::Active& session, WallTime now);

// Whole minutes past the plan; none before a full minute is over.
std::optional<int> minutesOver(const SessionView::Active& session, WallTime now);

// Hours and minutes: "45m", "1h 0m", "2h 5m" (the name `long` is taken by
// the language).
std::string longLabel(int minutes);

} // namespace SessionClock
