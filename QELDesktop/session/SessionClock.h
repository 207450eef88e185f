#pragma once

#include "platform/Clock.h"
#include "store/SessionView.h"

#include <optional>

// The live session's committed length and the time left of it. Pure
// functions of the session and a given moment.
namespace SessionClock {

// Planned end minus planned start in milliseconds, when both are known and
// the difference is above 0.
std::optional<double> committedLengthMs(const SessionView::Active& session);

// The committed length minus the active time so far; negative once the
// session runs past its planned end. None unless the planned start and end
// and the actual start are known and the committed length is above 0.
std::optional<double> remainingMs(const SessionView::Active& session, WallTime now);

} // namespace SessionClock
