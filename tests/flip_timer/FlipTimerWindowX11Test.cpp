// The clock's window on a real X server with openbox: unmanaged, mapped,
// centred in the top band, over every managed window (a full-screen one
// too) and never focused; a click on a face opens the coach, one beside it
// goes to the window beneath. Runs on the xcb platform.
#include "flip_timer/FlipTimerController.h"
#include "flip_timer/LiveFlipTextMeasure.h"
#include "flip_timer/LiveFlipTimerPanels.h"
#include "flip_timer/MenuBarRoom.h"
#include "kit/TextScale.h"
#include "platform/LiveClock.h"
#include "platform/LiveMainQueue.h"
#include "platform/LiveMenuBarAX.h"
#include "platform/LiveScreenInfo.h"
#include "platform/LiveSerialQueue.h"

#include "FakeDisplayOptions.h"
#include "FakePowerEvents.h"
#include "FakeRunningApps.h"
#include "FakeUserDefaults.h"
#include "SpinEventLoop.h"
#include "TestWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// Returns the connection Qt's xcb platform already uses, or null when the application is not on
// X11. Every helper below sends its requests on this connection.
xcb_connection_t* flipX11()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// xcb allocates replies with malloc, so each reply is owned by a unique_ptr that releases it with
// free.
template <typename T>
using FlipReply = std::unique_ptr<T, decltype(&free)>;

xcb_atom_t flipAtom(const char* name)
{
    xcb_connection_t* c = flipX11();
    // only_if_exists is 0, so the atom is created when it does not exist yet.
    FlipReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr), &free);
    // A failed request yields a null reply, which is mapped to XCB_ATOM_NONE.
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Asks the window manager to make `window` full screen.
void flipFullScreen(std::uint32_t window)
{
    xcb_connection_t* c = flipX11();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Zero-initialised, so the unused data words stay 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = flipAtom("_NET_WM_STATE");
    event.data.data32[0] = 1; // add
    event.data.data32[1] = flipAtom("_NET_WM_STATE_FULLSCREEN");
    // In EWMH, data32[3] is the source indication, and 1 marks the request as coming from a normal
    // application.
    event.data.data32[3] = 1;
    // EWMH state requests go to the root window with the substructure masks, so the window manager
    // receives them instead of the target window.
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// The top-level window (a child of the root) that holds `window`.
xcb_window_t flipTopLevel(xcb_window_t window)
{
    xcb_connection_t* c = flipX11();
    // A reparenting window manager wraps each client in a frame, so the walk climbs until the
    // parent is the root. A failed query stops the walk at the current window, and the depth cap
    // of 16 bounds it.
    for (int depth = 0; depth < 16; ++depth) {
        FlipReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &free);
        if (!tree || tree->parent == tree->root) return window;
        window = tree->parent;
    }
    return window;
}

// The root's children, bottom to top.
std::vector<xcb_window_t> flipStacking()
{
    xcb_connection_t* c = flipX11();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    FlipReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr), &free);
    if (!tree) return {};
    const auto* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Runs the command through popen and gathers its stdout in reads of up to 255 characters. The
// result is empty if popen fails.
std::string flipOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

class FlipTimerWindowX11Test : public ::testing::Test {
protected:
    // The session is active, began 10 minutes ago and is planned to end 30 minutes from now. The
    // controller reads it through the callback, and openCoach only counts calls.
    FlipTimerWindowX11Test()
    {
        session.sessionId = "s1";
        session.state = "active";
        session.actualStart = clock.now() - 10min;
        session.plannedStart = session.actualStart;
        session.plannedEnd = *session.actualStart + 40min;
        controller.session = [this]() -> std::optional<SessionView::Active> { return session; };
        controller.openCoach = [this] { ++coachOpened; };
    }

    // Finds the clock by its object name among the top-level widgets. The result is null until the
    // controller has created the window.
    QWidget* window() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("flipTimer")) return w;
        return nullptr;
    }

    LiveMainQueue queue;
    LiveClock clock;
    LiveScreenInfo screens;
    LiveMenuBarAX ax{screens, static_cast<std::int32_t>(getpid())};
    LiveSerialQueue sweeps{"zelkor.menubar-room"};
    FakeRunningApps apps;
    FakeUserDefaults defaults;
    FakeDisplayOptions display;
    FakePowerEvents power;
    TextScale textScale;
    LiveFlipTextMeasure measure;
    LiveFlipTimerPanels panels{clock, textScale, measure};
    MenuBarRoom room{ax, sweeps, queue, clock, apps, screens};
    // The controller gets every dependency in one aggregate, the live platform objects and the
    // fakes mixed.
    FlipTimerController controller{{queue, clock, defaults, screens, room, display, textScale, power, measure, panels}};
    SessionView::Active session;
    int coachOpened = 0;
};

} // namespace

TEST_F(FlipTimerWindowX11Test, AnUnmanagedWindowOverEverythingThatTakesThePointerOnlyOverItsFaces)
{
    TestWindow beneath("flipbeneath", "FlipBeneath", "Beneath");
    ASSERT_TRUE(beneath.ok());
    ASSERT_TRUE(beneath.activate());
    // The window beneath goes full screen before the clock starts, so the clock has to appear over
    // it.
    flipFullScreen(beneath.window());

    controller.start();
    spinUntil([&] { return controller.isVisible() && window() && window()->isVisible(); });
    // The window only becomes visible once the room has been measured, which is why a failure here
    // reports that.
    ASSERT_TRUE(controller.isVisible()) << "the room was never measured";
    QWidget* clockWindow = window();
    ASSERT_TRUE(clockWindow);
    // Waits for the model to report grown before the window's geometry and attributes are read.
    spinUntil([&] { return controller.model().grown(); }, 2000);
    const auto id = static_cast<xcb_window_t>(clockWindow->winId());

    xcb_connection_t* c = flipX11();
    FlipReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &free);
    ASSERT_TRUE(attributes);
    // override_redirect means the window manager neither frames nor manages the window. VIEWABLE
    // means it and all its ancestors are mapped.
    EXPECT_TRUE(attributes->override_redirect);
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);

    const QRect at = clockWindow->geometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(at.center().x(), screen.center().x(), 1) << "centred on the screen";
    EXPECT_EQ(at.top(), screen.top()) << "hanging from the top edge";

    // Raise the full-screen window; the clock still stays on top of it.
    ASSERT_TRUE(beneath.activate());
    // A predicate that is always false turns spinUntil into a plain wait, giving the window
    // manager time to restack.
    spinUntil([] { return false; }, 300);
    const auto order = flipStacking();
    // Both windows are compared through their top-level ancestors, because only children of the
    // root appear in the stacking list. A higher index means higher in the stack.
    const auto clockAt = std::find(order.begin(), order.end(), flipTopLevel(id));
    const auto beneathAt = std::find(order.begin(), order.end(), flipTopLevel(beneath.window()));
    ASSERT_NE(clockAt, order.end());
    ASSERT_NE(beneathAt, order.end());
    EXPECT_GT(clockAt - order.begin(), beneathAt - order.begin()) << "over the full-screen window";

    FlipReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &free);
    ASSERT_TRUE(focus);
    EXPECT_NE(focus->focus, id) << "never focused";

    // A click on the first face, then one 20 px beside the faces.
    const auto faces = controller.faceRects();
    ASSERT_FALSE(faces.empty());
    // The primary screen's geometry as a ScreenRect. flipped uses it to turn face rectangles into
    // the screen coordinates that xdotool is given.
    const ScreenRect primary{double(screen.x()), double(screen.y()), double(screen.width()), double(screen.height())};
    const ScreenRect face = faces.front().flipped(primary);
    const int fx = int(face.midX()), fy = int(face.midY());
    ASSERT_TRUE(TestWindow::run({"xdotool", "mousemove", std::to_string(fx), std::to_string(fy), "click", "1"}));
    spinUntil([&] { return coachOpened == 1; }, 3000);
    EXPECT_EQ(coachOpened, 1);

    const ScreenRect last = faces.back().flipped(primary);
    // A point 20 px past the right edge of the last face, at the same height as the first click.
    const int bx = int(last.maxX()) + 20;
    ASSERT_TRUE(TestWindow::run({"xdotool", "mousemove", std::to_string(bx), std::to_string(fy)}));
    spinUntil([] { return false; }, 200);
    // xdotool prints the window under the pointer as a WINDOW=<id> line. The clock's id must not
    // appear there, because pointer input outside the faces has to pass through.
    const std::string under = flipOutput("xdotool getmouselocation --shell");
    EXPECT_EQ(under.find("WINDOW=" + std::to_string(id) + "\n"), std::string::npos) << under;
    ASSERT_TRUE(TestWindow::run({"xdotool", "click", "1"}));
    spinUntil([] { return false; }, 300);
    // The count stays at 1, so the second click never reached the clock.
    EXPECT_EQ(coachOpened, 1) << "the click beside the faces went beneath";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Set before QApplication is constructed, so the xcb platform is used whatever the environment
    // says.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
