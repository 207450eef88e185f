/*
 * Maps raw session state and outcome codes to the label and palette colour shown for them. It also
 * splits a state's allowed controls into quick ones and a conclude flag, and merges workspace name
 * lists.
 */
#include "kit/SessionUI.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"

#include <algorithm>

namespace SessionUI {

using Palette::Color;

std::string shortMinutes(int minutes)
{
    if (minutes < 60) return std::to_string(minutes) + "m";
    // Whole hours then the remainder, minutes always written: 125 gives "2h5m" and 60 gives
    // "1h0m". Anything under 60, negatives included, takes the first branch.
    return std::to_string(minutes / 60) + "h" + std::to_string(minutes % 60) + "m";
}

Ink outcomeMeta(std::string_view code)
{
    // Codes outside the three groups keep this muted colour; their label still comes from Copy.
    Color color = Color::text3;
    if (code == "completed" || code == "meaningful_progress" || code == "progressed") {
        color = Color::accentInk;
    } else if (code == "small_progress" || code == "stopped") {
        color = Color::text2;
    } else if (code == "blocked" || code == "missed") {
        color = Color::overInk;
    }
    return {Copy::outcomeLabel(code), color};
}

Ink stateInk(std::string_view state)
{
    if (state == "active") return {"IN SESSION", Color::accentInk};
    if (state == "possible_drift") return {"CHECK IN", Color::overInk};
    if (state == "drift_confirmed") return {"OFF TRACK", Color::wasteInk};
    if (state == "stuck") return {"STUCK", Color::overInk};
    if (state == "recovering") return {"RECOVERING", Color::accentInk};
    if (state == "paused") return {"PAUSED", Color::overInk};
    if (state == "preparing" || state == "ready" || state == "starting") return {"STARTING", Color::text3};
    // An unknown state is shown as its own text upper-cased, in the muted colour.
    return {Utf8Text::uppercased(state), Color::text3};
}

ControlSplit controlSplit(std::string_view state)
{
    const auto allowed = SessionControls::allowed(state);
    ControlSplit split;
    for (auto control : allowed) {
        if (control != SessionControl::end) split.quick.push_back(control);
    }
    // A "completing" session can still conclude even when end is not among its allowed controls.
    split.canConclude = std::find(allowed.begin(), allowed.end(), SessionControl::end) != allowed.end() ||
                        state == "completing";
    return split;
}

std::vector<std::string> workspaceNames(const std::vector<std::string>& planned, const std::vector<std::string>& added)
{
    std::vector<std::string> names = planned;
    names.insert(names.end(), added.begin(), added.end());
    return Utf8Text::uniqueCaseless(names);
}

} // namespace SessionUI
