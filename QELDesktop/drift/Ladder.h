#pragma once

#include "judgement/CatchClass.h"
#include "platform/Clock.h"

#include <array>
#include <optional>

// The catch ladder's rules: how long a class may stay in front before an
// episode opens, how much idle time is forgiven, what typing earns, and the
// rung an episode starts at. Pure functions; the drift monitor applies them.
namespace Ladder {

inline constexpr Seconds kEscalateEvery{30.0};
inline constexpr Seconds kHoldBudget{120.0};
// A key pressed this recently counts as typing.
inline constexpr Seconds kTypingWithin{2.0};
// A talk hold ends this long after the user's last activity on the card.
inline constexpr Seconds kTalkQuiet{20.0};
inline constexpr int kTopRung = 2;

// Seconds the block's override must be held, by overrides used (0 to 2).
inline constexpr std::array<double, 3> holds{3.0, 5.0, 8.0};

// Input-free time after which time away from the work stops counting.
Seconds idleGrace(CatchClass kind);

// What typing earns: the gap since the previous check (0 without one, never
// below 0) on dual-use and doorway pages while a key was pressed within 2 s;
// nothing otherwise.
std::optional<Seconds> typingHold(std::optional<Seconds> sinceKey, Seconds elapsed, CatchClass kind);

// Time on the ladder's clock before an episode opens.
Seconds dwell(CatchClass kind, bool awaitingJudge);

// The rung a new episode starts at, for its class (none reads as
// `inferred`) and the ladder's floor.
int startingRung(std::optional<CatchClass> kind, int floor);

} // namespace Ladder

// A hold that runs while the user talks to the drift card.
struct DriftHold {
    WallTime startedAt;
    WallTime lastActivityAt;
    Seconds limit{0.0}; // the budget still free when the hold began

    bool operator==(const DriftHold&) const = default;

    bool alive(WallTime now) const;
    // What the hold earns: up to `now` while alive, else up to the earlier of
    // its limit and 20 s after the last activity; within 0 and `limit`.
    Seconds creditedSeconds(WallTime now) const;
};

// Hold seconds spent in one episode, at most 120.
struct EpisodeHoldBudget {
    Seconds used{0.0};

    bool operator==(const EpisodeHoldBudget&) const = default;

    bool spent() const { return used >= Ladder::kHoldBudget; }
    // Grants what the budget still allows of `seconds` (a negative request
    // gets 0) and counts it.
    Seconds spend(Seconds seconds);
};
