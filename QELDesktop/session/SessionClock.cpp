/*
 * Derives the live session's countdown figures from its planned start and end, its actual start
 * and the active time that SessionUI::activeElapsedMs reports, and turns minutes into labels.
 * Every function that reads a session depends on committedLengthMs through remainingMs, so a
 * missing or non-positive plan yields nothing all the way down.
 */
#include "session/SessionClock.h"

#include "session/SessionUI.h"

#include <algorithm>
#include <cmath>

namespace SessionClock {

std::optional<double> committedLengthMs(const SessionView::Active& session)
{
    if (!session.plannedStart || !session.plannedEnd) return std::nullopt;
    const double ms = std::chrono::duration<double, std::milli>(*session.plannedEnd - *session.plannedStart).count();
    // Written as !(ms > 0) so that a zero or negative plan (an end at or before the start) gives
    // no committed length.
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

std::optional<int> minutesLeft(const SessionView::Active& session, WallTime now)
{
    const auto left = remainingMs(session, now);
    if (!left) return std::nullopt;
    if (*left <= 0) return 0;
    // Rounds up: 61000 ms left gives ceil(1.017) = 2 minutes, and 500 ms left still shows 1.
    return std::max(1, int(std::ceil(*left / 60000.0)));
}

std::optional<int> minutesOver(const SessionView::Active& session, WallTime now)
{
    const auto left = remainingMs(session, now);
    if (!left || *left >= 0) return std::nullopt;
    // Truncates toward zero: 90000 ms over gives 1 minute, and 30000 ms over gives 0, which
    // becomes nothing.
    const int over = int(std::trunc(-*left / 60000.0));
    if (over == 0) return std::nullopt;
    return over;
}

std::string longLabel(int minutes)
{
    if (minutes < 60) return std::to_string(minutes) + "m";
    // 125 minutes gives "2h 5m"; whole hours keep the "0m" part, so 60 gives "1h 0m".
    return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

} // namespace SessionClock
