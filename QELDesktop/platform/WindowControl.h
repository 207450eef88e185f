#pragma once

#include "platform/AppIdentity.h"

#include <cstdint>
#include <optional>
#include <vector>

// Other applications' top-level windows, through the window manager: the
// stacking list, iconify and activate, full screen, close. Safe from any
// thread (one call at a time). Without a window manager that publishes
// the EWMH facts (a Wayland session, a bare X server), `available` is
// false and every call gives its empty or negative answer.
class WindowControl {
public:
    using Window = std::uint32_t;

    struct Frame {
        int x = 0, y = 0, width = 0, height = 0; // root coordinates, frame included

        bool operator==(const Frame&) const = default;
    };

    struct WindowInfo {
        Window window = 0;
        std::int32_t pid = 0; // 0 when unknown
        WindowClues clues;
        bool normal = false; // the application layer: a NORMAL (or untyped) window, not asking to be left off the taskbar
        Frame frame;
        bool hidden = false; // iconified
        bool fullScreen = false;
    };

    virtual ~WindowControl() = default;

    virtual bool available() = 0;
    // Top first; iconified windows kept.
    virtual std::vector<WindowInfo> stacking() = 0;
    virtual std::optional<Window> activeWindow() = 0;
    virtual bool iconify(Window window) = 0;
    // Shows the window (un-iconifying it) and gives it the focus.
    virtual bool activate(Window window) = 0;
    virtual bool isHidden(Window window) = 0;
    virtual bool setFullScreen(Window window, bool on) = 0;
    // Asks the window to close, as its close button would.
    virtual bool close(Window window) = 0;
    virtual std::optional<std::int32_t> ownerPid(Window window) = 0;
};
