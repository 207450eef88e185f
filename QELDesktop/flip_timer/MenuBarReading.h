#pragma once

#include "flip_timer/FlipFit.h"
#include "platform/Clock.h"
#include "platform/ScreenInfo.h"

#include <optional>
#include <vector>

// The latest frames read from the top bands: the frontmost application's
// menus and every application's status items, x as the desktop's and y
// down from the primary screen's top. A half is none when it was not read
// or could not be.
struct MenuBarReading {
    std::optional<std::vector<ScreenRect>> menus;
    std::optional<std::vector<ScreenRect>> items;
    WallTime at{}; // the distant past until read

    bool operator==(const MenuBarReading&) const = default;

    // The free room either side of `screen`'s notch (or its centre line).
    // `primaryTop` is the top of the primary screen, in the screens' y-up
    // coordinates. A side is known only when a frame of its half lies in
    // this screen's band; a room is never negative.
    FlipFit::Room room(const BarGeometry::Screen& screen, double primaryTop) const;
};
