/*
 * Turns the live session into the clock's reading: minutes so far when there is no remaining time,
 * minutes left while time remains, minutes over afterwards, or a bare time's up. A pause or hold
 * then keeps the underlying caption in heldFrom. nextChange works out the next minute boundary
 * from the same remaining or elapsed time.
 */
#include "flip_timer/FlipReadings.h"

#include "session/SessionClock.h"
#include "session/SessionUI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

constexpr int kFlipMaxMinutes = 599;
constexpr double kFlipMinuteMs = 60000;

bool flipShowsState(const SessionView::Active& s)
{
    constexpr std::array<std::string_view, 8> kHidden = {"completing", "completed", "abandoned", "missed",
                                                         "ended",      "preparing", "ready",     "starting"};
    // Only a session that has actually started and is in none of these states is shown.
    return s.actualStart.has_value() && std::find(kHidden.begin(), kHidden.end(), s.state) == kHidden.end();
}

bool flipStandsStill(const SessionView::Active& s) { return s.isPaused() || SessionUI::isStuckPaused(s); }

} // namespace

namespace FlipReadings {

std::optional<FlipReading> from(const std::optional<SessionView::Active>& session, WallTime now)
{
    if (!session || !flipShowsState(*session)) return std::nullopt;
    const auto& s = *session;
    FlipReading reading;
    const auto remaining = SessionClock::remainingMs(s, now);
    const auto left = SessionClock::minutesLeft(s, now);
    if (!remaining) {
        reading.caption = FlipReading::Caption::soFar;
        reading.minutes = std::min(static_cast<int>(SessionUI::activeElapsedMs(s, now) / kFlipMinuteMs), kFlipMaxMinutes);
    } else if (*remaining > 0 && left) {
        reading.caption = FlipReading::Caption::left;
        reading.minutes = std::min(*left, kFlipMaxMinutes);
    } else if (const auto overBy = SessionClock::minutesOver(s, now)) {
        reading.light = FlipReading::Light::over;
        reading.caption = FlipReading::Caption::over;
        reading.minutes = std::min(*overBy, kFlipMaxMinutes);
        reading.over = true;
    } else {
        reading.light = FlipReading::Light::over;
        reading.caption = FlipReading::Caption::timesUp;
    }
    if (flipStandsStill(s)) {
        reading.heldFrom = reading.caption;
        reading.light = FlipReading::Light::paused;
        reading.caption = SessionUI::isStuckPaused(s) ? FlipReading::Caption::held : FlipReading::Caption::paused;
    }
    return reading;
}

std::optional<WallTime> nextChange(const std::optional<SessionView::Active>& session, WallTime now)
{
    if (!from(session, now) || flipStandsStill(*session)) return std::nullopt;
    const auto r = SessionClock::remainingMs(*session, now);
    double d = 0;
    if (!r) {
        const double e = SessionUI::activeElapsedMs(*session, now);
        // This waits until elapsed time reaches the next whole minute; for example, e = 125000
        // gives 180000 − 125000 = 55000 ms.
        d = (std::floor(e / kFlipMinuteMs) + 1) * kFlipMinuteMs - e;
    } else if (*r > 0) {
        // This waits until remaining time drops to the next lower whole minute; for example, r =
        // 125000 gives ceil 3, so d = 125000 − 120000 = 5000 ms.
        d = *r - (std::ceil(*r / kFlipMinuteMs) - 1) * kFlipMinuteMs;
    } else {
        // In overtime this waits until the overrun reaches its next whole minute; for example, r =
        // −30000 gives d = −30000 + 60000 = 30000, and r = 0 gives 60000.
        d = *r + (std::floor(*r / -kFlipMinuteMs) + 1) * kFlipMinuteMs;
    }
    // The 1 ms floor keeps the wake strictly after now.
    const std::chrono::duration<double, std::milli> wait(std::max(d, 1.0));
    return now + std::chrono::duration_cast<WallTime::duration>(wait);
}

} // namespace FlipReadings
