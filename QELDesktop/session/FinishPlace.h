#pragma once

#include "platform/ScreenInfo.h"
#include "platform/ScreenRect.h"

#include <optional>
#include <string>

// Where the cards of a finish appear: in the main window, or floating at an
// anchor (bottom-left-origin points: the card's horizontal centre, its top
// and the visible frame of its screen). The close-out and the put-back
// offer that follows it stand in the same place.
struct FinishPlace {
    using Rect = ScreenRect;

    struct Anchor {
        double midX = 0;
        double top = 0;
        ScreenRect visible;

        bool operator==(const Anchor&) const = default;
    };

    std::optional<Anchor> floating; // none: the main window

    bool operator==(const FinishPlace&) const = default;

    static FinishPlace window() { return {}; }
    // For the trace: "window" or "floating(midX=…, top=…)".
    std::string describe() const;

    // The coach card's frame (inset) and its screen's visible frame.
    struct Card {
        ScreenRect frame;
        ScreenRect visible;
    };
    static constexpr double kPointerGap = 8;
    // The main window when the program is in front with its window key;
    // else where the coach card stands; else under the pointer, 8 points
    // below the top of its screen's visible frame.
    static FinishPlace choose(bool windowKey, const std::optional<Card>& card, const ScreenInfo& screens);

    // The card's frame for content of `width` × `height` under `anchor`:
    // its top never above the visible frame; raised to 12 above the
    // visible bottom only when it fits (height ≤ visible height − 24);
    // centred on midX, kept 12 inside the right edge, then 12 inside the
    // left edge, which wins when the card is wider than the screen.
    static Rect frame(double width, double height, const Anchor& anchor);
};
