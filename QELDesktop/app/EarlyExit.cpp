/*
 * Settles what must happen before the toolkit starts. --help and --version return their text with
 * status 0 before any display check, so they work without X. A missing or empty DISPLAY, or a
 * display that refuses a test connection, returns a one-sentence error for standard error with
 * status 1.
 */
#include "app/EarlyExit.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

constexpr const char* kUsage =
    "Usage: zelkor [--help] [--version]\n"
    "Zelkor, a focus and accountability program for the X11 desktop.\n"
    "  --help     print this and stop\n"
    "  --version  print the version and stop\n";

bool displayAnswers()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    // The connection only tests the display. xcb_connect returns a connection object even on
    // failure, so the error is read from it and it is always disconnected.
    xcb_disconnect(connection);
    return ok;
}

} // namespace

std::optional<EarlyExit> EarlyExit::check(const LaunchArguments& arguments)
{
    if (arguments.has("--help")) return EarlyExit{kUsage, false, 0};
    if (arguments.has("--version")) return EarlyExit{std::string("Zelkor ") + ZELKOR_VERSION + "\n", false, 0};

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return EarlyExit{"Zelkor needs an X11 session, and no X display is set (DISPLAY is empty).\n", true, 1};
    if (!displayAnswers())
        return EarlyExit{std::string("Zelkor needs an X11 session, and the X display ") + display + " did not accept a connection.\n", true, 1};
    return std::nullopt;
}
