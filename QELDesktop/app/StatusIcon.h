#pragma once

#include "platform/Clock.h"
#include "records/GuardState.h"
#include "records/SessionView.h"
#include "visuals/DMark.h"

#include <optional>
#include <string>

// The status item's decisions, as pure functions: which state the mark
// shows, what the item says to assistive technology (and in its tool tip),
// and how often it is redrawn.
namespace StatusIcon {

inline constexpr Seconds kLiveTick{1.0};
inline constexpr Seconds kIdleTick{15.0};

struct Inputs {
    bool signedIn = false;
    bool axTrusted = true;
    bool userPaused = false;
    GuardState guard = GuardState::idle;
    bool liveSession = false;
};

// First rule that applies: signed out → off; not trusted → fault; paused
// → off; guarding → active, drifting → drifting; idle with a live session
// → active; otherwise ready.
DMark::State state(const Inputs& inputs);

// "Zelkor: …" by state (a live session that is paused or stuck says so in
// place of "session active"), then ", " and the live session's trimmed
// outcome, then ", past your plan and still protected" when over plan (",
// past your plan" while paused or stuck, when nothing is protected): by the
// live session's clock when there is one, else by `driftOvertime`.
std::string accessibilityLabel(DMark::State state, const std::optional<SessionView::Active>& live, bool driftOvertime, WallTime now);

// 1 s while a live session shows and the mark is ready, active or
// drifting; 15 s otherwise.
Seconds tickInterval(DMark::State state, bool liveSession);

} // namespace StatusIcon
