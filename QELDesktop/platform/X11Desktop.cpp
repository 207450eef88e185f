#include "platform/X11Desktop.h"

#include "platform/Utf8Text.h"
#include "platform/X11TextProperty.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

struct X11Desktop::Atoms {
    xcb_atom_t activeWindow, clientList, clientListStacking, supportingWmCheck;
    xcb_atom_t wmPid, wmName, utf8String, gtkApplicationId, kdeDesktopFile;
    xcb_atom_t wmWindowType, typeNormal, typeDesktop;
    xcb_atom_t wmState, stateSkipTaskbar;
    xcb_atom_t stateHidden, stateFullscreen;
};

namespace {

// A reply that frees itself.
template <typename T>
struct Reply {
    T* value = nullptr;
    ~Reply() { std::free(value); }
    T* operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

// Every reply is fetched with an error slot, so failed requests (a window
// that vanished meanwhile) never pile up in the event queue.
Reply<xcb_get_property_reply_t> propertyReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply{xcb_get_property_reply(c, cookie, &error)};
    std::free(error);
    return reply;
}

xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY)
{
    return xcb_get_property(c, 0, window, property, type, 0, 1024);
}

std::optional<std::uint32_t> firstCard32(const Reply<xcb_get_property_reply_t>& reply)
{
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.value) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.value));
}

std::vector<std::uint32_t> card32s(const Reply<xcb_get_property_reply_t>& reply)
{
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.value));
    const int count = xcb_get_property_value_length(reply.value) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

std::string bytes(const Reply<xcb_get_property_reply_t>& reply)
{
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.value)),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.value)));
}

std::optional<std::string> utf8Text(const Reply<xcb_get_property_reply_t>& reply)
{
    return X11TextProperty::toUtf8(bytes(reply), X11TextProperty::Encoding::utf8);
}

} // namespace

std::unique_ptr<X11Desktop> X11Desktop::connect(const char* display)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<X11Desktop> desktop(new X11Desktop(c, it.data->root));

    const char* names[] = {"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_SUPPORTING_WM_CHECK",
                           "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE",
                           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DESKTOP",
                           "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN"};
    constexpr std::size_t count = sizeof(names) / sizeof(names[0]);
    xcb_intern_atom_cookie_t cookies[count];
    for (std::size_t i = 0; i < count; ++i) cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[count];
    for (std::size_t i = 0; i < count; ++i) {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(c, cookies[i], &error)};
        std::free(error);
        if (!reply) return nullptr;
        atoms[i] = reply->atom;
    }
    desktop->atoms_ = std::make_unique<Atoms>(Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7],
                                                    atoms[8], atoms[9], atoms[10], atoms[11], atoms[12], atoms[13],
                                                    atoms[14], atoms[15]});
    // Legacy titles (WM_NAME) written by Xlib outside Latin-1 have this type.
    const auto compound = xcb_intern_atom(c, 0, 13, "COMPOUND_TEXT");
    Reply<xcb_intern_atom_reply_t> compoundReply{xcb_intern_atom_reply(c, compound, nullptr)};
    if (compoundReply) desktop->compoundText_ = compoundReply->atom;
    return desktop;
}

X11Desktop::X11Desktop(xcb_connection_t* connection, Window root) : connection_(connection), root_(root) {}

X11Desktop::~X11Desktop() { xcb_disconnect(connection_); }

std::uint32_t X11Desktop::startupIdTime(const std::string& startupId)
{
    const auto mark = startupId.rfind("_TIME");
    if (mark == std::string::npos) return 0;
    std::uint64_t time = 0;
    for (std::size_t i = mark + 5; i < startupId.size() && std::isdigit(static_cast<unsigned char>(startupId[i])); ++i) {
        time = time * 10 + static_cast<unsigned>(startupId[i] - '0');
        if (time > UINT32_MAX) return 0; // not an X timestamp
    }
    return static_cast<std::uint32_t>(time);
}

void X11Desktop::presentWithStartupId(Window window, const std::string& startupId)
{
    if (startupId.empty() || startupId.size() > 1024) return;
    const auto cookie = xcb_intern_atom(connection_, 0, 15, "_NET_STARTUP_ID");
    Reply<xcb_intern_atom_reply_t> idAtom{xcb_intern_atom_reply(connection_, cookie, nullptr)};
    if (!idAtom) return;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, idAtom->atom, atoms_->utf8String, 8,
        static_cast<std::uint32_t>(startupId.size()), startupId.data());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms_->activeWindow;
    message.data.data32[0] = 1; // from an application
    message.data.data32[1] = startupIdTime(startupId);
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

bool X11Desktop::hasWindowManager() { return windowManagerCheck().has_value(); }

std::optional<X11Desktop::Window> X11Desktop::windowManagerCheck()
{
    const auto check = firstCard32(propertyReply(connection_, ask(connection_, root_, atoms_->supportingWmCheck, XCB_ATOM_WINDOW)));
    if (!check || *check == 0) return std::nullopt;
    // The check window names itself, so a stale property left by a window
    // manager that has quit does not count.
    const auto self = firstCard32(propertyReply(connection_, ask(connection_, *check, atoms_->supportingWmCheck, XCB_ATOM_WINDOW)));
    if (!self || *self != *check) return std::nullopt;
    return *check;
}

std::optional<X11Desktop::Window> X11Desktop::activeWindow()
{
    const auto active = firstCard32(propertyReply(connection_, ask(connection_, root_, atoms_->activeWindow, XCB_ATOM_WINDOW)));
    if (!active || *active == 0 || *active == root_) return std::nullopt;
    return *active;
}

std::vector<X11Desktop::Window> X11Desktop::clients(bool stacking)
{
    return card32s(propertyReply(connection_, ask(connection_, root_, stacking ? atoms_->clientListStacking : atoms_->clientList,
                                                  XCB_ATOM_WINDOW)));
}

X11Desktop::WindowFacts X11Desktop::facts(Window window) { return facts(std::vector<Window>{window}).front(); }

std::vector<X11Desktop::WindowFacts> X11Desktop::facts(const std::vector<Window>& windows)
{
    struct Pending {
        xcb_get_property_cookie_t netName, name, wmClass, gtkId, kdeFile, pid, type, state;
        xcb_res_query_client_ids_cookie_t owner;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (auto w : windows) {
        // The X-Resource extension names the process that owns the window's
        // connection; _NET_WM_PID is only what the client claims.
        xcb_res_client_id_spec_t clientIds{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        pending.push_back({ask(connection_, w, atoms_->wmName, atoms_->utf8String), ask(connection_, w, XCB_ATOM_WM_NAME),
                           ask(connection_, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING), ask(connection_, w, atoms_->gtkApplicationId),
                           ask(connection_, w, atoms_->kdeDesktopFile), ask(connection_, w, atoms_->wmPid, XCB_ATOM_CARDINAL),
                           ask(connection_, w, atoms_->wmWindowType, XCB_ATOM_ATOM), ask(connection_, w, atoms_->wmState, XCB_ATOM_ATOM),
                           xcb_res_query_client_ids(connection_, 1, &clientIds)});
    }
    std::vector<WindowFacts> out;
    out.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto& p = pending[i];
        WindowFacts f;
        f.window = windows[i];
        f.title = utf8Text(propertyReply(connection_, p.netName));
        const auto legacyName = propertyReply(connection_, p.name);
        if (!f.title && legacyName) {
            using X11TextProperty::Encoding;
            const Encoding encoding = legacyName->type == XCB_ATOM_STRING ? Encoding::latin1
                                      : legacyName->type == compoundText_  ? Encoding::compoundText
                                                                           : Encoding::utf8;
            f.title = X11TextProperty::toUtf8(bytes(legacyName), encoding);
        }

        const std::string wmClass = bytes(propertyReply(connection_, p.wmClass));
        if (!wmClass.empty()) {
            const auto nul = wmClass.find('\0');
            const std::string instance = wmClass.substr(0, nul);
            const std::string cls = nul == std::string::npos ? std::string() : wmClass.substr(nul + 1, wmClass.find('\0', nul + 1) - nul - 1);
            if (!instance.empty()) f.clues.wmClassInstance = Utf8Text::sanitized(instance);
            if (!cls.empty()) f.clues.wmClassClass = Utf8Text::sanitized(cls);
        }
        f.clues.gtkApplicationId = utf8Text(propertyReply(connection_, p.gtkId));
        f.clues.kdeDesktopFile = utf8Text(propertyReply(connection_, p.kdeFile));

        const auto claimedPid = firstCard32(propertyReply(connection_, p.pid));
        const auto types = card32s(propertyReply(connection_, p.type));
        const auto states = card32s(propertyReply(connection_, p.state));

        xcb_generic_error_t* error = nullptr;
        Reply<xcb_res_query_client_ids_reply_t> owner{xcb_res_query_client_ids_reply(connection_, p.owner, &error)};
        std::free(error);
        if (owner) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(owner.value); it.rem; xcb_res_client_id_value_next(&it)) {
                const auto& [id, byteLength] = *it.data; // which client id this is; the value is read below
                if ((id.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1) {
                    f.pid = static_cast<std::int32_t>(*xcb_res_client_id_value_value(it.data));
                }
            }
        }
        if (f.pid <= 0 && claimedPid) f.pid = static_cast<std::int32_t>(*claimedPid);

        const bool desktop = !types.empty() && types.front() == atoms_->typeDesktop;
        const bool normal = types.empty() || types.front() == atoms_->typeNormal;
        bool skipTaskbar = false;
        for (auto s : states) {
            skipTaskbar = skipTaskbar || s == atoms_->stateSkipTaskbar;
            f.iconified = f.iconified || s == atoms_->stateHidden;
            f.fullScreen = f.fullScreen || s == atoms_->stateFullscreen;
        }
        f.anyWindow = !desktop;
        f.normalType = normal;
        f.taskbarWindow = normal && !skipTaskbar;
        out.push_back(std::move(f));
    }
    return out;
}

X11Desktop::RootFacts X11Desktop::rootFacts(unsigned parts)
{
    // Every request goes out before the first reply is awaited.
    const auto active = (parts & activePart) ? ask(connection_, root_, atoms_->activeWindow, XCB_ATOM_WINDOW) : xcb_get_property_cookie_t{};
    const auto clients = (parts & clientsPart) ? ask(connection_, root_, atoms_->clientList, XCB_ATOM_WINDOW) : xcb_get_property_cookie_t{};
    const auto stacking = (parts & stackingPart) ? ask(connection_, root_, atoms_->clientListStacking, XCB_ATOM_WINDOW) : xcb_get_property_cookie_t{};
    RootFacts out;
    if (parts & activePart) {
        const auto window = firstCard32(propertyReply(connection_, active));
        if (window && *window != 0 && *window != root_) out.active = *window;
    }
    if (parts & clientsPart) out.clients = card32s(propertyReply(connection_, clients));
    if (parts & stackingPart) out.stacking = card32s(propertyReply(connection_, stacking));
    return out;
}

std::optional<X11Desktop::WindowFacts> X11Desktop::foreground()
{
    const auto active = activeWindow();
    if (!active) return std::nullopt;
    return facts(*active);
}

void X11Desktop::watchProperties(Window window, bool watch)
{
    const std::uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

void X11Desktop::watchProperties(const std::vector<Window>& windows)
{
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (auto window : windows) xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

void X11Desktop::watchStructure(Window window)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

bool X11Desktop::isActiveWindowAtom(std::uint32_t atom) const { return atom == atoms_->activeWindow; }

bool X11Desktop::isClientListAtom(std::uint32_t atom) const { return atom == atoms_->clientList; }

bool X11Desktop::isStackingAtom(std::uint32_t atom) const { return atom == atoms_->clientListStacking; }

bool X11Desktop::isWindowManagerCheckAtom(std::uint32_t atom) const { return atom == atoms_->supportingWmCheck; }

bool X11Desktop::isFactAtom(std::uint32_t atom) const
{
    const auto& a = *atoms_;
    return isTitleAtom(atom) || atom == XCB_ATOM_WM_CLASS || atom == a.wmPid || atom == a.gtkApplicationId || atom == a.kdeDesktopFile
        || atom == a.wmWindowType || atom == a.wmState;
}

bool X11Desktop::isTitleAtom(std::uint32_t atom) const { return atom == atoms_->wmName || atom == XCB_ATOM_WM_NAME; }

bool X11Desktop::selectRawInput(std::uint32_t mask)
{
    auto* c = connection_;
    const auto* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present) return false;
    xcb_generic_error_t* error = nullptr;
    auto* version = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), &error);
    std::free(error);
    const bool usable = version && version->major_version >= 2;
    std::free(version);
    if (!usable) return false;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(c, root_, 1, &selection.head);
    xcb_flush(c);
    return true;
}
