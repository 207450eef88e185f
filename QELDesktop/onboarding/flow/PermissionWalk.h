#pragma once

#include "onboarding/flow/PermissionAsk.h"
#include "records/BrowserGrant.h"

#include <optional>
#include <set>

// A snapshot of the three permissions and the asks the user put off.
struct PermissionState {
    bool axTrusted = false;
    BrowserGrant browser;
    bool calendarAuthorized = false;
    std::set<PermissionAsk> skipped;

    // Only a granted browser counts, whatever its host.
    bool isOn(PermissionAsk ask) const;
};

// Which permission the onboarding asks for next and how each pill reads,
// walking apps, browser, calendar in that order. Pure.
namespace PermissionWalk {

enum class Pill { done, now, skipped, waiting };
enum class Art { driftMuted, phoneDownOlive, focusOlive };

// The first ask that is neither on nor put off; none when none is left.
std::optional<PermissionAsk> current(const PermissionState& state);
int onCount(const PermissionState& state);
// An ask that is on reads done even when it was also put off.
Pill pill(PermissionAsk ask, const PermissionState& state);
Art art(const PermissionState& state);

} // namespace PermissionWalk
