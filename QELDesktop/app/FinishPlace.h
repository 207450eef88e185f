#pragma once

#include "platform/ScreenRect.h"

#include <variant>

// Where a finishing flow shows: floating under an anchor, or in the main
// window. Coordinates are the desktop's with the origin at the bottom left
// and y upwards, as the screen seam gives them; the card window converts
// them the way the seam does.
struct FinishPlace {
    using Rect = ScreenRect;

    struct Anchor {
        double midX = 0;  // the card is centred on this x
        double top = 0;   // the card's top edge
        Rect visible;     // the visible frame of the card's screen
        bool operator==(const Anchor&) const = default;
    };

    struct Window {
        bool operator==(const Window&) const = default;
    };

    std::variant<Window, Anchor> where = Window{};

    static FinishPlace floating(Anchor anchor) { return FinishPlace{anchor}; }
    static FinishPlace window() { return FinishPlace{}; }
    const Anchor* anchor() const { return std::get_if<Anchor>(&where); }
    bool operator==(const FinishPlace&) const = default;

    // The card's frame for content of `width` × `height` under `anchor`:
    // its top never above the visible frame; raised to 12 above the
    // visible bottom only when it fits (height ≤ visible height − 24);
    // centred on midX, kept 12 inside the right edge, then 12 inside the
    // left edge, which wins when the card is wider than the screen.
    static Rect frame(double width, double height, const Anchor& anchor);
};
