/*
 * Decides what the status item shows, using pure functions. state() picks the mark's state from
 * sign-in, trust, pause and guard inputs. accessibilityLabel() turns that state and the live
 * session into text, and tickInterval() chooses how often the item is redrawn.
 */
#include "app/StatusIcon.h"

#include "platform/Utf8Text.h"
#include "session/SessionClock.h"

namespace StatusIcon {

DMark::State state(const Inputs& in)
{
    if (!in.signedIn) return DMark::State::off;
    // Trust is checked before the user's pause, so a signed-in, untrusted, paused user gets fault,
    // not off.
    if (!in.axTrusted) return DMark::State::fault;
    if (in.userPaused) return DMark::State::off;
    if (in.guard == GuardState::guarding) return DMark::State::active;
    if (in.guard == GuardState::drifting) return DMark::State::drifting;
    return in.liveSession ? DMark::State::active : DMark::State::ready;
}

std::string accessibilityLabel(DMark::State state, const std::optional<SessionView::Active>& live, bool driftOvertime, WallTime now)
{
    std::string label;
    switch (state) {
    case DMark::State::off: label = "Zelkor: off"; break;
    case DMark::State::ready: label = "Zelkor: ready"; break;
    case DMark::State::active: label = "Zelkor: session active"; break;
    case DMark::State::drifting: label = "Zelkor: off task"; break;
    case DMark::State::fault: label = "Zelkor: needs attention (detection off)"; break;
    }
    // The session's own state outranks the guard's word: a paused or stuck
    // session is not being guarded, whatever the monitor last said.
    const bool stopped = live && (live->state == "paused" || live->state == "stuck");
    // Off and fault keep their own wording even when the session is paused or stuck.
    if (stopped && state != DMark::State::off && state != DMark::State::fault)
        label = live->state == "paused" ? "Zelkor: session paused" : "Zelkor: stuck";
    const auto outcome = live ? Utf8Text::trimmed(live->outcome) : std::string();
    if (!outcome.empty()) label += ", " + outcome;
    bool over = driftOvertime;
    if (live) {
        const auto remaining = SessionClock::remainingMs(*live, now);
        // When there is a live session, its clock replaces driftOvertime. For example, a paused
        // session with outcome "Write report" and -60000 ms remaining reads "Zelkor: session
        // paused, Write report, past your plan". No remaining time means not over.
        over = remaining && *remaining < 0;
    }
    if (over) label += stopped ? ", past your plan" : ", past your plan and still protected";
    return label;
}

Seconds tickInterval(DMark::State state, bool liveSession)
{
    if (!liveSession) return kIdleTick;
    // A live session under an off or fault mark still ticks slowly, since the mark shows no clock.
    return state == DMark::State::off || state == DMark::State::fault ? kIdleTick : kLiveTick;
}

} // namespace StatusIcon
