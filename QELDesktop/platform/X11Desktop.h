#pragma once

#include "platform/AppIdentity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

// One connection to the X server and the window-manager facts this program
// reads over it (EWMH and ICCCM properties, the X-Resource extension for
// the owning process). Each call is a few pipelined requests and one wait.
// A connection is used by one thread at a time; threads that read at the
// same time each open their own.
class X11Desktop {
public:
    using Window = std::uint32_t;

    // What a top-level window says about itself.
    struct WindowFacts {
        Window window = 0;
        std::int32_t pid = 0; // 0 when unknown
        std::optional<std::string> title;
        WindowClues clues;
        bool taskbarWindow = false; // a NORMAL (or untyped) window not asking to be left off the taskbar
        bool anyWindow = false;     // a window at all (not a desktop background)
        bool normalType = false;    // NORMAL or untyped: not a dock, panel, dialog or notification
        bool iconified = false;     // _NET_WM_STATE_HIDDEN
        bool fullScreen = false;    // _NET_WM_STATE_FULLSCREEN
    };

    // Nothing when no X display can be reached.
    static std::unique_ptr<X11Desktop> connect(const char* display = nullptr);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    Window root() const { return root_; }

    // A window manager publishes EWMH facts (_NET_SUPPORTING_WM_CHECK).
    bool hasWindowManager();
    // The window manager's check window, when one names itself.
    std::optional<Window> windowManagerCheck();
    std::optional<Window> activeWindow();
    // _NET_CLIENT_LIST, or bottom to top with `stacking`.
    std::vector<Window> clients(bool stacking = false);
    WindowFacts facts(Window window);
    std::vector<WindowFacts> facts(const std::vector<Window>& windows);
    // The active window and its facts: what one foreground sample costs.
    std::optional<WindowFacts> foreground();

    // The root window's lists, those asked for read in one round trip.
    struct RootFacts {
        std::optional<Window> active;
        std::vector<Window> clients;  // _NET_CLIENT_LIST
        std::vector<Window> stacking; // bottom to top
    };
    enum RootPart : unsigned { activePart = 1, clientsPart = 2, stackingPart = 4 };
    RootFacts rootFacts(unsigned parts);

    // Brings `window` to the front on the strength of a startup id (the
    // activation token a notification server hands over): it is stored as
    // the window's _NET_STARTUP_ID, and the window manager is asked to
    // activate the window at the id's "_TIME" stamp, so focus-stealing
    // prevention sees the user's own click.
    void presentWithStartupId(Window window, const std::string& startupId);
    // The user time a startup id carries after "_TIME", 0 without one.
    static std::uint32_t startupIdTime(const std::string& startupId);

    // Asks for property changes of `window` (or stops asking).
    void watchProperties(Window window, bool watch);
    // Asks for property changes of every window, flushing once.
    void watchProperties(const std::vector<Window>& windows);

    // Asks for the destruction of `window` (its structure events).
    void watchStructure(Window window);

    // Asks XInput2 (2.0 or later) for the raw events of `mask` (its event
    // mask bits) of every master device, on the root; false without it.
    bool selectRawInput(std::uint32_t mask);

    bool isActiveWindowAtom(std::uint32_t atom) const;
    bool isTitleAtom(std::uint32_t atom) const;
    bool isClientListAtom(std::uint32_t atom) const;
    bool isStackingAtom(std::uint32_t atom) const;
    bool isWindowManagerCheckAtom(std::uint32_t atom) const;
    // A property that WindowFacts are read from.
    bool isFactAtom(std::uint32_t atom) const;

    struct Atoms;

private:
    X11Desktop(xcb_connection_t* connection, Window root);

    xcb_connection_t* connection_;
    Window root_;
    std::unique_ptr<Atoms> atoms_;
    std::uint32_t compoundText_ = 0; // XCB_ATOM_NONE until interned
};
