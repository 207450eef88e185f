#include "session/SessionClock.h"

#include "kit/SessionUI.h"

namespace SessionClock {

std::optional<double> committedLengthMs(const SessionView::Active& session)
{
    if (!session.plannedStart || !session.plannedEnd) return std::nullopt;
    const double ms = std::chrono::duration<double, std::milli>(*session.plannedEnd - *session.plannedStart).count();
    if (!(ms > 0)) return std::nullopt;
    return ms;
}

std::optional<double> remainingMs(const SessionView::Active& session, WallTime now)
{
    if (!session.actualStart) return std::nullopt;
    const auto committed = committedLengthMs(session);
    if (!committed) return std::nullopt;
    return *committed - SessionUI::activeElapsedMs(session, now);
}

} // namespace SessionClock
