/*
 * Stops when signed out or paused; an unset session-only preference counts as off, so sessions
 * then do not matter.
 */
#include "sensing/TrackingScope.h"

namespace TrackingScope {

Decision decide(bool signedIn, bool userPaused, std::optional<bool> trackOnlyInSessions, bool liveSession)
{
    if (!signedIn || userPaused) return Decision::stop;
    if (trackOnlyInSessions.value_or(false) && !liveSession) return Decision::stop;
    return Decision::start;
}

} // namespace TrackingScope
