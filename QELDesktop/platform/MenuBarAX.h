#pragma once

#include "platform/ScreenRect.h"

#include <cstdint>
#include <optional>
#include <vector>

// What one application's bar read gave: the frames of its items (possibly
// none); nothing to say (no such bar, or a failure that says nothing about
// the others); or blocked (out of time, or reads refused).
struct MenuBarRead {
    enum class Kind { frames, none, blocked };

    Kind kind = Kind::none;
    std::vector<ScreenRect> frames;

    bool operator==(const MenuBarRead&) const = default;
};

// The items in the screens' top bands: the frontmost application's menus
// and every application's status items, as frames whose x is the desktop's
// and whose y runs down from the top of the primary screen. Called on the
// menu-bar room's serial queue only, one call at a time; it outlives the
// work queued there.
class MenuBarAX {
public:
    virtual ~MenuBarAX() = default;

    // Whether the bars can be read at all.
    virtual bool trusted() const = 0;
    virtual std::optional<std::int32_t> frontmost() const = 0;
    // The processes whose status items count, in the desktop's order.
    virtual std::vector<std::int32_t> apps() const = 0;
    virtual MenuBarRead menuBar(std::int32_t pid) = 0;
    virtual MenuBarRead extras(std::int32_t pid) = 0;
};
