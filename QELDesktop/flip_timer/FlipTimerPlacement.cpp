/*
 * Converts the clock placement to and from its stored text, and reads and writes it in user
 * defaults while keeping an older Boolean key in step. When reading, valid text under the new key
 * wins, then a Boolean under the older key, and otherwise notch.
 */
#include "flip_timer/FlipTimerPlacement.h"

#include "platform/UserDefaults.h"

namespace FlipTimerPlacements {

std::string_view rawValue(FlipTimerPlacement placement)
{
    switch (placement) {
    case FlipTimerPlacement::notch: return "notch";
    case FlipTimerPlacement::menuBar: return "menuBar";
    case FlipTimerPlacement::off: return "off";
    }
    // Reached only for a value outside the three enumerators, which maps to notch.
    return "notch";
}

std::optional<FlipTimerPlacement> parse(std::string_view raw)
{
    for (auto p : {FlipTimerPlacement::notch, FlipTimerPlacement::menuBar, FlipTimerPlacement::off})
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

FlipTimerPlacement current(const UserDefaults& defaults)
{
    if (auto raw = defaults.string(kKey))
        if (auto placement = parse(*raw)) return *placement;
    // Only a stored Boolean counts under the older key: the number 0 or the
    // text "false" there says nothing.
    if (const auto older = defaults.object(kOlderKey); older && std::holds_alternative<bool>(*older))
        return std::get<bool>(*older) ? FlipTimerPlacement::notch : FlipTimerPlacement::menuBar;
    return FlipTimerPlacement::notch;
}

void set(FlipTimerPlacement placement, UserDefaults& defaults)
{
    defaults.set(kKey, std::string(rawValue(placement)));
    // The older key gets true only for notch, so menuBar and off both store false; off still
    // survives because current reads the new key first.
    defaults.set(kOlderKey, placement == FlipTimerPlacement::notch);
}

} // namespace FlipTimerPlacements
