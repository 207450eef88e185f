// A window of another process for the X11 tests: maps one top-level
// window with the given WM_CLASS and title, prints its id, then follows
// commands on standard input ("title TEXT") until standard input closes.
// With ZELKOR_TEST_WINDOW_ARGV set, it first appends "pid N" and then each
// argument on a line of its own, and an empty line, to that file.
//   zelkor-test-window INSTANCE CLASS TITLE [skip-taskbar | more arguments]
//   zelkor-test-window INSTANCE CLASS TITLE dock-top HEIGHT START_X END_X
// The second form is a top panel: a DOCK window across START_X to END_X
// that reserves HEIGHT pixels at the top (_NET_WM_STRUT_PARTIAL).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

void setTitle(xcb_connection_t* c, xcb_window_t w, const std::string& title)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                        static_cast<uint32_t>(title.size()), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()),
                        title.data());
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv)
{
    const char* record = std::getenv("ZELKOR_TEST_WINDOW_ARGV");
    const bool launchedFromEntry = record != nullptr;
    if (record) {
        if (FILE* file = std::fopen(record, "a")) {
            std::fprintf(file, "pid %d\n", static_cast<int>(getpid()));
            for (int i = 0; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
            std::fprintf(file, "\n");
            std::fclose(file);
        }
    }
    if (argc < 4) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 320, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    std::string wmClass = std::string(argv[1]) + '\0' + argv[2] + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(wmClass.size()),
                        wmClass.data());
    if (argc > 4 && std::string(argv[4]) == "skip-taskbar") {
        const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &skip);
    }
    if (argc > 7 && std::string(argv[4]) == "dock-top") {
        const auto height = static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10));
        const auto startX = static_cast<std::uint32_t>(std::strtoul(argv[6], nullptr, 10));
        const auto endX = static_cast<std::uint32_t>(std::strtoul(argv[7], nullptr, 10));
        const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        const std::uint32_t strut[12] = {0, 0, height, 0, 0, 0, 0, 0, startX, endX, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        const std::uint32_t plain[4] = {0, 0, height, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, plain);
        const std::uint32_t geometry[4] = {startX, 0, endX - startX + 1, height};
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
    }
    setTitle(c, w, argv[3]);
    xcb_map_window(c, w);
    xcb_flush(c);
    std::printf("%u\n", w);
    std::fflush(stdout);

    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    std::string pending;
    while (!xcb_connection_has_error(c)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
        if (poll(fds, 2, -1) < 0) break;
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[512];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            // Started from a desktop entry, it has no one to talk to: it
            // stays until it is killed.
            if (n <= 0 && launchedFromEntry) {
                fds[0].fd = -1;
                continue;
            }
            if (n <= 0) break;
            pending.append(buffer, static_cast<size_t>(n));
            for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (line.rfind("title ", 0) == 0) setTitle(c, w, line.substr(6));
            }
        }
    }
    xcb_disconnect(c);
    return 0;
}
