/*
 * Turns an X11 key state into a Press and applies it to the assistant model. Escape dismisses the
 * card unless a drift card is up. Control-Return adds the single proposal once its three required
 * fields hold text. A bare Return picks the drift card's back choice when it offers one. handle
 * reads the model's state and calls at most one model action.
 */
#include "coach/CoachPanelKeys.h"

#include "coach/AssistantModel.h"

#include <algorithm>

namespace {

// Bit masks of the X11 state word; Mod2 (bit 4) is left out of kX11Modifiers, so Num Lock alone
// still leaves a press bare.
constexpr unsigned kX11Shift = 1u << 0;
constexpr unsigned kX11Lock = 1u << 1;
constexpr unsigned kX11Control = 1u << 2;
constexpr unsigned kX11Mod1 = 1u << 3;
constexpr unsigned kX11Mod3 = 1u << 5;
constexpr unsigned kX11Mod4 = 1u << 6;
constexpr unsigned kX11Mod5 = 1u << 7;
constexpr unsigned kX11Modifiers = kX11Shift | kX11Lock | kX11Control | kX11Mod1 | kX11Mod3 | kX11Mod4 | kX11Mod5;

// Wire values are read as given: a missing key or a non-string is empty.
bool panelKeysFilled(const nlohmann::json& raw, const char* key)
{
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_string()) return false;
    const auto& text = it->get_ref<const std::string&>();
    // Whitespace alone counts as empty: a title of "  " has no other character, so this returns
    // false.
    return text.find_first_not_of(" \t\r\n\v\f") != std::string::npos;
}

} // namespace

CoachPanelKeys::Press CoachPanelKeys::fromX11(Key key, unsigned state)
{
    return {.key = key, .command = (state & kX11Control) != 0, .bare = (state & kX11Modifiers) == 0};
}

bool CoachPanelKeys::handle(AssistantModel& model, Press press)
{
    const auto& s = model.state();
    switch (press.key) {
    case Key::escape:
        // A drift card cannot be escaped; the key is still the card's.
        if (!s.drift) model.dismiss();
        // Consumed even when a drift card keeps it from closing.
        return true;
    case Key::returnKey:
    case Key::enter:
        if (press.command) {
            if (s.proposals.size() != 1 || s.busy) return false;
            const auto& raw = s.proposals.front().raw;
            if (!panelKeysFilled(raw, "title") || !panelKeysFilled(raw, "definitionOfDone") || !panelKeysFilled(raw, "minimumProgress")) return false;
            model.addProposals(true);
            return true;
        }
        if (press.bare && s.drift && !s.drift->answered && !s.drift->talking) {
            const auto choices = s.drift->choices();
            const bool back = std::any_of(choices.begin(), choices.end(), [](const DriftChoice& c) { return c.kind == DriftChoice::Kind::back; });
            if (!back) return false;
            model.driftChoose(DriftChoice::Kind::back);
            return true;
        }
        return false;
    case Key::other:
        return false;
    }
    return false;
}
