/*
 * Finds the top space that dock windows reserve on an X11 screen and reads the process id a window
 * names for itself, over the desktop's own connection. The constructor interns every atom it needs
 * once. `read` sends the root's geometry, work area and current desktop requests and three
 * property requests per client before waiting on any reply, then gathers the replies in that
 * order. It keeps only windows typed as docks and hands their top struts, with the work area and
 * root width, to `TopBands::honoured` to decide which ones count.
 */
#include "platform/X11TopStruts.h"

#include "platform/X11Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Both xcb replies and xcb errors are allocated with malloc, so one deleter serves every reply
// type here.
struct StrutFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using StrutReply = std::unique_ptr<T, StrutFree>;

// Blocks for the reply and discards any error, so a failed request gives a null reply exactly as a
// missing one does.
StrutReply<xcb_get_property_reply_t> strutProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    StrutReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    return reply;
}

// The value length is in bytes, so dividing by 4 gives the number of 32-bit items; an absent
// property (format 0) or a null reply gives an empty list.
std::vector<std::uint32_t> strutCard32s(const StrutReply<xcb_get_property_reply_t>& reply)
{
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// The zero `only_if_exists` flag makes the server create the atom when it is unknown; this blocks
// for the reply and gives XCB_ATOM_NONE when there is none.
xcb_atom_t strutAtom(xcb_connection_t* c, const char* name)
{
    StrutReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Asks for at most 64 32-bit units from offset 0 without deleting. That covers the 12
// partial-strut values, and the work area of desktops 0 to 15 only.
xcb_get_property_cookie_t strutAsk(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    return xcb_get_property(c, 0, window, property, type, 0, 64);
}

} // namespace

// Each name costs one blocking round trip, seven in all, paid once per instance.
X11TopStruts::X11TopStruts(X11Desktop& desktop) : desktop_(desktop)
{
    auto* c = desktop_.connection();
    strutPartial_ = strutAtom(c, "_NET_WM_STRUT_PARTIAL");
    strut_ = strutAtom(c, "_NET_WM_STRUT");
    workArea_ = strutAtom(c, "_NET_WORKAREA");
    currentDesktop_ = strutAtom(c, "_NET_CURRENT_DESKTOP");
    windowType_ = strutAtom(c, "_NET_WM_WINDOW_TYPE");
    typeDock_ = strutAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    wmPid_ = strutAtom(c, "_NET_WM_PID");
}

std::vector<TopStrut> X11TopStruts::read()
{
    auto* c = desktop_.connection();
    const xcb_window_t root = desktop_.root();
    const auto geometryCookie = xcb_get_geometry(c, root);
    const auto areaCookie = strutAsk(c, root, workArea_, XCB_ATOM_CARDINAL);
    const auto desktopCookie = strutAsk(c, root, currentDesktop_, XCB_ATOM_CARDINAL);
    const auto windows = desktop_.clients();
    struct Pending {
        xcb_get_property_cookie_t type, partial, plain;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (auto w : windows)
        pending.push_back({strutAsk(c, w, windowType_, XCB_ATOM_ATOM), strutAsk(c, w, strutPartial_, XCB_ATOM_CARDINAL),
                           strutAsk(c, w, strut_, XCB_ATOM_CARDINAL)});

    // A failed geometry request leaves the width at 0.
    StrutReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const double rootWidth = geometry ? geometry->width : 0;
    const auto area = strutCard32s(strutProperty(c, areaCookie));
    const auto current = strutCard32s(strutProperty(c, desktopCookie));
    std::optional<ScreenRect> workArea;
    // _NET_WORKAREA holds x, y, width, height per desktop. With current desktop 2, `at` is 8 and
    // at least 12 values are needed; with no current desktop, desktop 0 is used.
    const std::size_t at = 4 * (current.empty() ? 0 : current.front());
    if (area.size() >= at + 4) workArea = ScreenRect{double(area[at]), double(area[at + 1]), double(area[at + 2]), double(area[at + 3])};

    std::vector<TopStrut> struts;
    for (const auto& p : pending) {
        const auto types = strutCard32s(strutProperty(c, p.type));
        const auto partial = strutCard32s(strutProperty(c, p.partial));
        const auto plain = strutCard32s(strutProperty(c, p.plain));
        // All three replies are taken before the dock test so none stays queued on the connection.
        // The plain strut is used only when no full partial strut exists, and then it spans 0 to
        // rootWidth - 1; a partial strut with top 0 adds nothing and does not fall back.
        if (std::find(types.begin(), types.end(), typeDock_) == types.end()) continue;
        // left, right, top, bottom, then start and end pairs: top_start_x and top_end_x at 8 and 9.
        if (partial.size() >= 12 && partial[2] > 0) struts.push_back({double(partial[2]), double(partial[8]), double(partial[9])});
        else if (partial.size() < 12 && plain.size() >= 4 && plain[2] > 0) struts.push_back({double(plain[2]), 0, rootWidth - 1});
    }
    return TopBands::honoured(struts, workArea, rootWidth);
}

// One blocking round trip. Zero or an absent property gives nothing, and the unsigned value is
// cast to a signed 32-bit id.
std::optional<std::int32_t> X11TopStruts::claimedPid(std::uint32_t window)
{
    auto* c = desktop_.connection();
    const auto pid = strutCard32s(strutProperty(c, strutAsk(c, window, wmPid_, XCB_ATOM_CARDINAL)));
    if (pid.empty() || pid.front() == 0) return std::nullopt;
    return static_cast<std::int32_t>(pid.front());
}
