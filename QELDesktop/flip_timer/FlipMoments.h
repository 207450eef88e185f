#pragma once

#include <optional>
#include <set>
#include <string>

// The two timed moments of a session (five minutes left, time's up),
// found from successive observations of the time remaining; each fires at
// most once per session. Back-on-task comes from the drift monitor.
struct FlipMoments {
    enum class Moment { fiveLeft, backOnTask, timesUp };

    std::optional<std::string> sessionId;
    std::set<Moment> fired;
    // What the previous observation saw; the clock clears it when it hides,
    // so the first observation after it shows again fires nothing.
    std::optional<double> lastRemainingMs;

    bool operator==(const FlipMoments&) const = default;

    // A moment when this observation crosses its mark since the last one.
    // Time's up also counts five-left as fired, so an extension that brings
    // the session back above five minutes fires neither again.
    std::optional<Moment> observe(const std::string& id, std::optional<double> committedLengthMs, std::optional<double> remainingMs);
};
