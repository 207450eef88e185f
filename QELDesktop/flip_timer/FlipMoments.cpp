/*
 * Finds a session's timed moments by comparing each observation of the remaining time with the one
 * before it; a new session id resets the state and fires nothing.
 */
#include "flip_timer/FlipMoments.h"

namespace {
constexpr double kFiveLeftMs = 300000;
constexpr double kFourLeftMs = 240000;
} // namespace

std::optional<FlipMoments::Moment> FlipMoments::observe(const std::string& id, std::optional<double> committedLengthMs,
                                                        std::optional<double> remainingMs)
{
    if (sessionId != id) {
        sessionId = id;
        fired.clear();
        lastRemainingMs = remainingMs;
        return std::nullopt;
    }
    const auto previous = lastRemainingMs;
    lastRemainingMs = remainingMs;
    if (!committedLengthMs || !remainingMs || !previous) return std::nullopt;
    const double p = *previous;
    const double r = *remainingMs;
    // Checked first, so a single step that crosses both marks fires time's up.
    if (p > 0 && r <= 0 && !fired.contains(Moment::timesUp)) {
        fired.insert(Moment::timesUp);
        fired.insert(Moment::fiveLeft);
        return Moment::timesUp;
    }
    // This needs a session longer than five minutes and a landing between four and five minutes
    // left; for example, going from 301000 to 230000 ms fires nothing.
    if (*committedLengthMs > kFiveLeftMs && p > kFiveLeftMs && r <= kFiveLeftMs && r > kFourLeftMs && !fired.contains(Moment::fiveLeft)) {
        fired.insert(Moment::fiveLeft);
        return Moment::fiveLeft;
    }
    return std::nullopt;
}
