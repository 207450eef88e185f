#pragma once

class AssistantModel;

// The keys the coach card answers while it has the keyboard: Escape closes
// it (never a drift card), Control-Return starts a single complete proposal,
// a bare Return takes the drift card's way back. Pure over the model.
namespace CoachPanelKeys {

enum class Key { escape, returnKey, enter, other };

struct Press {
    Key key = Key::other;
    bool command = false; // Control stands for the other desktop's Command
    bool bare = false;    // no modifier down; Caps Lock counts as one
};

// From an X11 key state: Control is the command key, and any of Shift,
// Lock, Control and Mod1, Mod3 to Mod5 makes the key not bare (Mod2, Num
// Lock, is the numeric pad's and does not count).
Press fromX11(Key key, unsigned state);

// True when the key was used, so it goes no further.
bool handle(AssistantModel& model, Press press);

} // namespace CoachPanelKeys
