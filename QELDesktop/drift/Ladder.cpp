/*
 * Implements the ladder timings and the talk-hold arithmetic. DriftHold credits time spent talking
 * to the card, and EpisodeHoldBudget caps what one episode may spend at 120 s.
 */
#include "drift/Ladder.h"

#include <algorithm>

namespace Ladder {

// An inferred catch forgives 60 s of idle time. Every other class forgives 300 s.
Seconds idleGrace(CatchClass kind) { return kind == CatchClass::inferred ? Seconds(60.0) : Seconds(300.0); }

std::optional<Seconds> typingHold(std::optional<Seconds> sinceKey, Seconds elapsed, CatchClass kind)
{
    if (kind != CatchClass::dual && kind != CatchClass::doorway) return std::nullopt;
    if (elapsed >= kTypingWithin) return std::nullopt;
    return std::max(sinceKey.value_or(Seconds(0.0)), Seconds(0.0));
}

Seconds dwell(CatchClass kind, bool awaitingJudge)
{
    switch (kind) {
    case CatchClass::floor:
    // While a judge verdict is pending, the floor and rule dwell doubles from 3 s to 6 s.
    case CatchClass::rule: return awaitingJudge ? Seconds(6.0) : Seconds(3.0);
    case CatchClass::doorway: return Seconds(20.0);
    case CatchClass::inferred:
    case CatchClass::dual: return Seconds(30.0);
    }
    // Reached only for a value outside the listed classes.
    return Seconds(30.0);
}

int startingRung(std::optional<CatchClass> kind, int floor)
{
    switch (kind.value_or(CatchClass::inferred)) {
    // A floor catch starts at rung 1, unless the floor is already the top rung (2). For example,
    // floor 0 gives 1 and floor 2 gives 2.
    case CatchClass::floor: return floor < kTopRung ? 1 : floor;
    case CatchClass::dual: return 0;
    case CatchClass::rule:
    case CatchClass::inferred:
    case CatchClass::doorway: return floor;
    }
    return floor;
}

} // namespace Ladder

bool DriftHold::alive(WallTime now) const
{
    return now - startedAt < limit && now - lastActivityAt < Ladder::kTalkQuiet;
}

Seconds DriftHold::creditedSeconds(WallTime now) const
{
    WallTime end = now;
    if (!alive(now)) {
        const auto byLimit = startedAt + std::chrono::duration_cast<WallTime::duration>(limit);
        const auto byQuiet = lastActivityAt + std::chrono::duration_cast<WallTime::duration>(Ladder::kTalkQuiet);
        // For example, a limit of 90 s with the last activity at 30 s ends the hold at 50 s, so 50
        // s is credited.
        end = std::min(byLimit, byQuiet);
    }
    return std::clamp(Seconds(end - startedAt), Seconds(0.0), std::max(limit, Seconds(0.0)));
}

Seconds EpisodeHoldBudget::spend(Seconds seconds)
{
    // For example, with 100 s used, a request for 45 s is granted 20 s and the budget reaches 120
    // s.
    const Seconds granted = std::min(std::max(Ladder::kHoldBudget - used, Seconds(0.0)), std::max(seconds, Seconds(0.0)));
    used += granted;
    return granted;
}
