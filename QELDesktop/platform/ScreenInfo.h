#pragma once

#include "platform/ScreenRect.h"
#include "platform/Signal.h"

#include <optional>
#include <string>
#include <vector>

namespace BarGeometry {

// One screen, in bottom-left-origin coordinates (y up from the bottom of the
// primary screen).
struct Screen {
    std::string name;           // the platform's name for it, stable while connected
    ScreenRect frame;
    ScreenRect visibleFrame;    // without panels and docks
    double safeTop = 0;         // inset at the top that nothing may cover
    std::optional<double> notchWidth;

    bool operator==(const Screen&) const = default;
};

} // namespace BarGeometry

// The connected screens and the pointer. Main thread.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;

    // The primary screen first; empty when no screen is connected.
    virtual std::vector<BarGeometry::Screen> screens() const = 0;
    // The pointer, in the same coordinates as the screens.
    virtual ScreenPoint pointer() const = 0;
    // The height of the bar at the top of the primary screen.
    virtual double menuBarHeight() const = 0;
    // A screen came, went or changed its geometry.
    virtual Signal<>& changed() = 0;

    // The screen under the pointer, else the primary one.
    std::optional<BarGeometry::Screen> pointerScreen() const
    {
        const auto all = screens();
        if (all.empty()) return std::nullopt;
        const ScreenPoint at = pointer();
        for (const auto& screen : all) {
            if (screen.frame.contains(at)) return screen;
        }
        return all.front();
    }
};
