#pragma once

#include "kit/Palette.h"
#include "session/SessionControl.h"

#include <string>
#include <string_view>
#include <vector>

// Display helpers over the live session: one place computes the words,
// colours and controls every screen shows for it, so they always agree.
// Pure functions of their arguments.
namespace SessionUI {

// A label and the colour it is drawn in.
struct Ink {
    std::string label;
    Palette::Color color;
    bool operator==(const Ink&) const = default;
};

struct ControlSplit {
    std::vector<SessionControl> quick; // the allowed controls other than end
    bool canConclude = false;
    bool operator==(const ControlSplit&) const = default;
};

// Compact minutes: "45m", "1h5m".
std::string shortMinutes(int minutes);

Ink outcomeMeta(std::string_view code);
Ink stateInk(std::string_view state);
ControlSplit controlSplit(std::string_view state);

// `planned` then `added`, each name once (compared in lower case), first
// spelling and order kept.
std::vector<std::string> workspaceNames(const std::vector<std::string>& planned, const std::vector<std::string>& added);

} // namespace SessionUI
