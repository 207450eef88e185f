/*
 * Works out, from one snapshot of the permissions, which ask comes next, how each ask's pill reads
 * and which art the walk shows; current feeds pill, and onCount alone picks the art.
 */
#include "onboarding/flow/PermissionWalk.h"

bool PermissionState::isOn(PermissionAsk ask) const
{
    switch (ask) {
    case PermissionAsk::apps: return axTrusted;
    case PermissionAsk::browser: return browser.isGranted();
    case PermissionAsk::calendar: return calendarAuthorized;
    }
    return false;
}

namespace PermissionWalk {

std::optional<PermissionAsk> current(const PermissionState& state)
{
    for (const auto ask : PermissionAsks::all) {
        // An ask that is on is passed over even when skipped; with apps on and browser skipped,
        // calendar is current.
        if (!state.isOn(ask) && !state.skipped.count(ask)) return ask;
    }
    return std::nullopt;
}

int onCount(const PermissionState& state)
{
    int count = 0;
    for (const auto ask : PermissionAsks::all) count += state.isOn(ask) ? 1 : 0;
    return count;
}

Pill pill(PermissionAsk ask, const PermissionState& state)
{
    if (state.isOn(ask)) return Pill::done;
    if (current(state) == ask) return Pill::now;
    if (state.skipped.count(ask)) return Pill::skipped;
    return Pill::waiting;
}

Art art(const PermissionState& state)
{
    // Only granted asks count here: none gives driftMuted, one phoneDownOlive, two or three
    // focusOlive.
    switch (onCount(state)) {
    case 0: return Art::driftMuted;
    case 1: return Art::phoneDownOlive;
    default: return Art::focusOlive;
    }
}

} // namespace PermissionWalk
