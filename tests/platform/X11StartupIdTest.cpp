/*
 * Tests startupIdTime, which reads the number after the _TIME mark of a startup id and gives 0
 * when the mark or its digits are missing or the number is too big, as the table shows. It also
 * tests presentWithStartupId, which must store the id in the window's _NET_STARTUP_ID property and
 * make that window active over another.
 */
#include "platform/X11Desktop.h"

#include "TestWindow.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

std::string startupIdOf(X11Desktop& desktop, X11Desktop::Window window)
{
    auto* c = desktop.connection();
    // 15 is the length of the atom name without its terminating NUL.
    const auto atomCookie = xcb_intern_atom(c, 0, 15, "_NET_STARTUP_ID");
    auto* atom = xcb_intern_atom_reply(c, atomCookie, nullptr);
    if (!atom) return {};
    // Asks for up to 256 32-bit units of a property of any type, starting at offset 0, without
    // deleting it.
    const auto cookie = xcb_get_property(c, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::free(atom);
    auto* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return {};
    std::string value(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

} // namespace

TEST(X11StartupIdTest, TheTimeComesFromTheIdsTimeMark)
{
    const struct {
        const char* id;
        std::uint32_t time;
    } cases[] = {
        {"gnome-shell/Zelkor/1234-0-host_TIME98765", 98765},
        {"org.kde.plasmashell-2_TIME12", 12},
        {"no-time-here", 0},
        {"trailing_TIME", 0},
        {"too-big_TIME99999999999", 0},
        {"", 0},
    };
    for (const auto& row : cases) EXPECT_EQ(X11Desktop::startupIdTime(row.id), row.time) << row.id;
}

TEST(X11StartupIdTest, AStartupIdIsStoredOnTheWindowAndBringsItToTheFront)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
    auto desktop = X11Desktop::connect();
    ASSERT_TRUE(desktop);
    TestWindow behind("notes", "ExampleNotes", "Behind");
    TestWindow front("slack", "Slack", "In front");
    ASSERT_TRUE(front.activate());

    desktop->presentWithStartupId(behind.window(), "zelkor-test_TIME0");
    EXPECT_TRUE(waitFor([&] { return desktop->activeWindow() == std::optional(behind.window()); }));
    EXPECT_EQ(startupIdOf(*desktop, behind.window()), "zelkor-test_TIME0");
}
