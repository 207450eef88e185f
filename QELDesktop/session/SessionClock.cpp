#include "session/SessionClock.h"

#include "kit/SessionUI.h"

#include <cmath>

namespace SessionClock {

std::optional<double> committedLengthMs(const SessionView::Active& active)
{
    if (!active.plannedStart || !active.plannedEnd) return std::nullopt;
    const double ms = std::chrono::duration<double>(*active.plannedEnd - *active.plannedStart).count() * 1000.0;
    if (!(ms > 0)) return std::nullopt;
    return ms;
}

std::optional<double> remainingMs(const SessionView::Active& active, WallTime now)
{
    const auto length = committedLengthMs(active);
    // A session that has not really begun has no countdown.
    if (!length || !active.actualStart) return std::nullopt;
    return *length - SessionUI::activeElapsedMs(active, now);
}

std::optional<int> minutesLeft(const SessionView::Active& active, WallTime now)
{
    const auto left = remainingMs(active, now);
    if (!left) return std::nullopt;
    if (*left <= 0) return 0;
    return std::max(1, int(std::ceil(*left / 60000.0)));
}

std::optional<int> minutesOver(const SessionView::Active& active, WallTime now)
{
    const auto left = remainingMs(active, now);
    if (!left || *left >= 0) return std::nullopt;
    const int over = int(std::trunc(-*left / 60000.0));
    if (over == 0) return std::nullopt;
    return over;
}

std::string longLabel(int minutes)
{
    if (minutes < 60) return std::to_string(minutes) + "m";
    return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

} // namespace SessionClock
