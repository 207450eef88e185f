// Starts a program and waits, by X events rather than by polling, until the
// window manager lists a window of that process (by its _NET_WM_PID) in
// _NET_CLIENT_LIST: the first window the user can see, whatever its title.
// Prints "<milliseconds from start to the listed window> <pid>" and leaves
// the program running; on time-out, or when the program ends first, it ends
// the program and exits 1.
//
//   zelkor-window-wait <timeout-ms> <program> [args...]
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* x, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> clientList(xcb_connection_t* x, xcb_window_t root, xcb_atom_t list)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x, xcb_get_property(x, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr), &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// The process that says it owns the window, 0 when it does not say.
pid_t ownerOf(xcb_connection_t* x, xcb_window_t window, xcb_atom_t netPid)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x, xcb_get_property(x, 0, window, netPid, XCB_ATOM_CARDINAL, 0, 1), nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return 0;
    return pid_t(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <timeout-ms> <program> [args...]\n", argv[0]);
        return 2;
    }
    const auto deadline = Steady::now() + std::chrono::milliseconds(std::atol(argv[1]));
    char** command = argv + 2;

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "window-wait: cannot reach the X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t list = atom(x, "_NET_CLIENT_LIST");
    const xcb_atom_t netPid = atom(x, "_NET_WM_PID");
    const std::uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &propertyChanges);
    // Windows listed before the start are not the program's.
    const auto before = clientList(x, root, list);
    std::set<xcb_window_t> seen(before.begin(), before.end());

    const auto started = Steady::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, command[0], nullptr, nullptr, command, environ) != 0) {
        std::fprintf(stderr, "window-wait: cannot start %s\n", command[0]);
        return 2;
    }
    auto giveUp = [&](const char* why) {
        std::fprintf(stderr, "window-wait: %s showed no window: %s\n", command[0], why);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return 1;
    };

    // A listed window that does not name its process yet is watched until it does.
    std::set<xcb_window_t> unnamed;
    auto matches = [&](xcb_window_t window) { return ownerOf(x, window, netPid) == pid; };
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            Reply<xcb_generic_event_t> owned(event, &std::free);
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            bool found = false;
            if (change->window == root && change->atom == list) {
                for (const auto window : clientList(x, root, list)) {
                    if (!seen.insert(window).second) continue;
                    xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &propertyChanges);
                    if (matches(window)) found = true;
                    else unnamed.insert(window);
                }
            } else if (unnamed.count(change->window) && change->atom == netPid) {
                found = matches(change->window);
            }
            if (found) {
                const auto ms = std::chrono::duration<double, std::milli>(Steady::now() - started).count();
                std::printf("%.1f %d\n", ms, int(pid));
                xcb_disconnect(x);
                return 0;
            }
        }
        if (xcb_connection_has_error(x)) return giveUp("the X connection broke");
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            std::fprintf(stderr, "window-wait: %s ended before showing a window\n", command[0]);
            return 1;
        }
        if (Steady::now() >= deadline) return giveUp("time ran out");
        // Woken by the next event; the short bound only notices the program's end.
        pollfd watch{xcb_get_file_descriptor(x), POLLIN, 0};
        ::poll(&watch, 1, 50);
    }
}
