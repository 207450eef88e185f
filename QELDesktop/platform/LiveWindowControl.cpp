/*
 * Drives the window manager over an X connection of its own: stacking() lists client windows top
 * first with their frames, and the other calls act on one window by sending EWMH or ICCCM client
 * messages to the root window. The atoms are interned once, at construction, and only when the
 * display connects. Each public call takes lock_ and then asks ready(), which stays false until a
 * window manager is found, so send() and frameOf() run only with a connection, atoms and a manager
 * present.
 */
#include "platform/LiveWindowControl.h"

#include "platform/X11Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

struct LiveWindowControl::Atoms {
    xcb_atom_t activeWindow, changeState, wmState, fullScreen, closeWindow, frameExtents;
};

namespace {

// EWMH source indication 2: the request is said to come from a pager.
constexpr std::uint32_t kSourcePager = 2;
// IconicState, the value ICCCM's WM_CHANGE_STATE message asks for.
constexpr std::uint32_t kIconicState = 3;
// The _NET_WM_STATE action values for remove and add.
constexpr std::uint32_t kStateRemove = 0, kStateAdd = 1;

// Interns one atom with a blocking round trip; any error is discarded, and XCB_ATOM_NONE is
// returned when no reply comes.
xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), &error);
    std::free(error);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

LiveWindowControl::LiveWindowControl(const char* display) : desktop_(X11Desktop::connect(display))
{
    if (!desktop_) return;
    auto* c = desktop_->connection();
    atoms_ = std::make_unique<Atoms>(Atoms{intern(c, "_NET_ACTIVE_WINDOW"), intern(c, "WM_CHANGE_STATE"), intern(c, "_NET_WM_STATE"),
        intern(c, "_NET_WM_STATE_FULLSCREEN"), intern(c, "_NET_CLOSE_WINDOW"), intern(c, "_NET_FRAME_EXTENTS")});
}

LiveWindowControl::~LiveWindowControl() = default;

// Once true, managed_ stays true for the life of the object.
bool LiveWindowControl::ready()
{
    // The window manager may start after us: asked again until one answers.
    if (!managed_ && desktop_) managed_ = desktop_->hasWindowManager();
    return managed_;
}

bool LiveWindowControl::available()
{
    const std::lock_guard guard(lock_);
    return ready();
}

bool LiveWindowControl::send(Window window, std::uint32_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3)
{
    // Zeroed so the unused fifth data word and the padding go out as zero.
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    auto* c = desktop_->connection();
    // Sent to the root with both substructure masks so the window manager, which selects redirect
    // there, receives it. The checked request and xcb_request_check make this a round trip that
    // returns false on an X error such as a bad window.
    const auto cookie = xcb_send_event_checked(c, 0, desktop_->root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

WindowControl::Frame LiveWindowControl::frameOf(Window window)
{
    auto* c = desktop_->connection();
    // All three requests go out before any reply is read, so they share one round trip.
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto placeCookie = xcb_translate_coordinates(c, window, desktop_->root(), 0, 0);
    const auto extentsCookie = xcb_get_property(c, 0, window, atoms_->frameExtents, XCB_ATOM_CARDINAL, 0, 4);
    Frame frame;
    if (auto* geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr)) {
        frame.width = geometry->width;
        frame.height = geometry->height;
        std::free(geometry);
    }
    if (auto* place = xcb_translate_coordinates_reply(c, placeCookie, nullptr)) {
        frame.x = place->dst_x;
        frame.y = place->dst_y;
        std::free(place);
    }
    // _NET_FRAME_EXTENTS widens the client's rectangle to the decorated frame. For example, a
    // client at (100, 50), 800×600, with extents 2, 2, 30, 2 gives a frame at (98, 20), 804×632. A
    // missing reply or a property shorter than four 32-bit values leaves the undecorated
    // rectangle.
    if (auto* extents = xcb_get_property_reply(c, extentsCookie, nullptr)) {
        if (extents->format == 32 && xcb_get_property_value_length(extents) >= 16) {
            const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(extents)); // left, right, top, bottom
            frame.x -= static_cast<int>(e[0]);
            frame.y -= static_cast<int>(e[2]);
            frame.width += static_cast<int>(e[0] + e[1]);
            frame.height += static_cast<int>(e[2] + e[3]);
        }
        std::free(extents);
    }
    return frame;
}

std::vector<WindowControl::WindowInfo> LiveWindowControl::stacking()
{
    const std::lock_guard guard(lock_);
    if (!ready()) return {};
    auto windows = desktop_->clients(true);
    std::reverse(windows.begin(), windows.end()); // the property lists bottom to top
    std::vector<WindowInfo> out;
    for (const auto& facts : desktop_->facts(windows)) {
        // Facts without anyWindow are dropped; each kept window costs a frameOf() round trip, all
        // under the lock.
        if (!facts.anyWindow) continue;
        // The fourth field is true only for a window that is both a taskbar window and of normal
        // type.
        out.push_back({facts.window, facts.pid, facts.clues, facts.taskbarWindow && facts.normalType, frameOf(facts.window), facts.iconified,
            facts.fullScreen});
    }
    return out;
}

std::optional<WindowControl::Window> LiveWindowControl::activeWindow()
{
    const std::lock_guard guard(lock_);
    if (!ready()) return std::nullopt;
    return desktop_->activeWindow();
}

bool LiveWindowControl::iconify(Window window)
{
    const std::lock_guard guard(lock_);
    return ready() && send(window, atoms_->changeState, kIconicState, 0, 0, 0);
}

bool LiveWindowControl::activate(Window window)
{
    const std::lock_guard guard(lock_);
    return ready() && send(window, atoms_->activeWindow, kSourcePager, XCB_CURRENT_TIME, 0, 0);
}

bool LiveWindowControl::isHidden(Window window)
{
    const std::lock_guard guard(lock_);
    return ready() && desktop_->facts(window).iconified;
}

bool LiveWindowControl::setFullScreen(Window window, bool on)
{
    const std::lock_guard guard(lock_);
    // Data: the action, the fullscreen atom as the one property, no second property, and the pager
    // source.
    return ready() && send(window, atoms_->wmState, on ? kStateAdd : kStateRemove, atoms_->fullScreen, 0, kSourcePager);
}

bool LiveWindowControl::close(Window window)
{
    const std::lock_guard guard(lock_);
    // _NET_CLOSE_WINDOW takes the timestamp first and the source second, the reverse of the order
    // activate() sends.
    return ready() && send(window, atoms_->closeWindow, XCB_CURRENT_TIME, kSourcePager, 0, 0);
}

std::optional<std::int32_t> LiveWindowControl::ownerPid(Window window)
{
    const std::lock_guard guard(lock_);
    if (!ready()) return std::nullopt;
    const auto pid = desktop_->facts(window).pid;
    // A pid of zero or below is treated as unknown.
    return pid > 0 ? std::optional(pid) : std::nullopt;
}
