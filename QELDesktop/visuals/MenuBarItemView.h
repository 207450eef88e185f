#pragma once

#include "visuals/DMark.h"

#include <optional>
#include <string>

// What the status item draws: the mark, the live session's countdown
// beside it when one shows, and the mute underline.
struct MenuBarItemView {
    std::optional<std::string> remaining; // the countdown, when shown
    bool muted = false;                   // a mute is in force
    DMark::State state = DMark::State::off; // the form the mark is drawn in

    bool operator==(const MenuBarItemView&) const = default;
};
