#include "kit/SessionUI.h"

#include <algorithm>
#include <cmath>

namespace SessionUI {

namespace {

double secondsBetween(WallTime from, WallTime to) { return std::chrono::duration<double>(to - from).count(); }

} // namespace

double stuckMs(const SessionView::Active& session, WallTime now)
{
    double total = std::isfinite(session.stuckMs) ? std::max(0.0, session.stuckMs) : 0.0;
    if (session.stuckAt && now > *session.stuckAt) total += secondsBetween(*session.stuckAt, now) * 1000.0;
    return total;
}

double activeElapsedMs(const SessionView::Active& session, WallTime now)
{
    if (!session.actualStart) return 0;
    double paused = 0;
    for (const auto& pause : session.pauses) {
        const WallTime end = pause.resumedAt.value_or(now);
        if (end > pause.at) paused += secondsBetween(pause.at, end);
    }
    const double ms = (secondsBetween(*session.actualStart, now) - paused) * 1000.0 - stuckMs(session, now);
    return std::max(0.0, ms);
}

} // namespace SessionUI
