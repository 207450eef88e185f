/*
 * Maps away causes to and from their pause-reason words, and works out since when a session has
 * run without a break.
 */
#include "records/Away.h"

namespace Away {

std::string_view rawValue(Cause cause)
{
    switch (cause) {
    case Cause::slept: return "slept";
    case Cause::locked: return "locked";
    case Cause::idle: return "idle";
    }
    // Reached only for a value outside the enum.
    return "slept";
}

std::optional<Cause> fromRaw(std::string_view raw)
{
    // Goes through `rawValue`, so both directions always use the same words.
    for (const Cause cause : {Cause::slept, Cause::locked, Cause::idle}) {
        if (rawValue(cause) == raw) return cause;
    }
    return std::nullopt;
}

const std::set<std::string, std::less<>>& pausable()
{
    // Built once on the first call. The transparent comparator lets `isPausable` look up a
    // string_view without building a string.
    static const std::set<std::string, std::less<>> states{"active", "possible_drift", "drift_confirmed"};
    return states;
}

bool isPausable(std::string_view state) { return pausable().contains(state); }

// Pauses with no resume are skipped. With a start at 9:00 and resumes at 9:40 and 10:10, the
// answer is 10:10.
std::optional<WallTime> liveSince(std::optional<WallTime> actualStart, const std::vector<SessionView::PauseSpan>& pauses)
{
    std::optional<WallTime> latest = actualStart;
    for (const auto& pause : pauses) {
        if (pause.resumedAt && (!latest || *pause.resumedAt > *latest)) latest = pause.resumedAt;
    }
    return latest;
}

} // namespace Away
