// The block's plates on a real X server with a window manager: the virtual
// display split into two monitors, checked over xcb. Runs on the xcb
// platform whatever the environment says.
#include "interventions/BlockOverlay.h"
#include "interventions/HoldButton.h"
#include "interventions/LiveOverlayPanelFactory.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "platform/LiveClock.h"
#include "platform/LiveMainQueue.h"
#include "platform/LiveScreenInfo.h"
#include "platform/X11Desktop.h"

#include "FakeDisplayOptions.h"
#include "SpinEventLoop.h"
#include "TestWindow.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

// Owns an xcb reply and releases it with free, as xcb replies must be.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

// A snapshot of one root child: whether the window manager is bypassed, whether it is mapped and
// viewable, and its geometry.
struct TopLevel {
    xcb_window_t window = 0;
    bool overrideRedirect = false;
    bool viewable = false;
    QRect geometry;
};

// Wraps the desktop connection. SetUp asserts ok() first, because c() dereferences desktop_ and
// would fail on a connection that did not open.
class XServer {
public:
    XServer() : desktop_(X11Desktop::connect()) {}
    bool ok() const { return desktop_ != nullptr; }
    xcb_connection_t* c() const { return desktop_->connection(); }

    // The root's children, bottom to top.
    std::vector<TopLevel> stacking() const
    {
        std::vector<TopLevel> out;
        // A failed tree query gives an empty list. A child whose attributes or geometry cannot be
        // read is skipped.
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c(), xcb_query_tree(c(), desktop_->root()), nullptr), &free);
        if (!tree) return out;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c(), xcb_get_window_attributes(c(), children[i]), nullptr), &free);
            Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c(), xcb_get_geometry(c(), children[i]), nullptr), &free);
            if (!a || !g) continue;
            out.push_back({children[i], a->override_redirect != 0, a->map_state == XCB_MAP_STATE_VIEWABLE,
                           QRect(g->x, g->y, g->width, g->height)});
        }
        return out;
    }

    xcb_window_t focus() const
    {
        Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(c(), xcb_get_input_focus(c()), nullptr), &free);
        // Returns 0 when the reply cannot be read.
        return f ? f->focus : 0;
    }

    // Asks the window manager to put `window` in full screen and above.
    void fullScreenAbove(xcb_window_t window) const
    {
        // Interns the atom, creating it if needed. A failed reply gives XCB_ATOM_NONE.
        auto atom = [&](const char* name) {
            Reply<xcb_intern_atom_reply_t> r(
                xcb_intern_atom_reply(c(), xcb_intern_atom(c(), 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &free);
            return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        };
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_WM_STATE");
        event.data.data32[0] = 1; // add
        event.data.data32[1] = atom("_NET_WM_STATE_FULLSCREEN");
        event.data.data32[2] = atom("_NET_WM_STATE_ABOVE");
        // This is the source indication field; 1 marks a normal application.
        event.data.data32[3] = 1;
        // Sent to the root with the substructure masks, so the window manager receives the
        // request. The flush sends it at once.
        xcb_send_event(c(), 0, desktop_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c());
    }

private:
    std::unique_ptr<X11Desktop> desktop_;
};

bool xrandr(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xrandr"};
    argv.insert(argv.end(), args.begin(), args.end());
    return TestWindow::run(argv);
}

bool key(const std::string& keys)
{
    return TestWindow::run({"xdotool", "key", "--clearmodifiers", keys});
}

// Spins the event loop for ms milliseconds, so Qt and X events keep flowing. The extra second only
// bounds the wait.
void pause(int ms)
{
    bool done = false;
    QTimer::singleShot(ms, [&] { done = true; });
    spinUntil([&] { return done; }, ms + 1000);
}

} // namespace

class BlockPlateX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok());
        // The one X screen is split into two 640x800 monitors side by side. The figures after the
        // slashes are millimetres.
        ASSERT_TRUE(xrandr({"--setmonitor", "left", "640/169x800/212+0+0", "screen"}));
        ASSERT_TRUE(xrandr({"--setmonitor", "right", "640/169x800/212+640+0", "none"}));
        // Waits until Qt sees both screens before LiveScreenInfo is built, so it starts out with
        // two.
        spinUntil([] { return QGuiApplication::screens().size() == 2; });
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        screens = std::make_unique<LiveScreenInfo>();
        overlay = std::make_unique<BlockOverlay>(*screens, factory);
    }

    void TearDown() override
    {
        // The overlay goes first, so the plates are down before the monitors are removed. Waiting
        // for one screen leaves the next test a clean start.
        overlay.reset();
        xrandr({"--delmonitor", "right"});
        xrandr({"--delmonitor", "left"});
        spinUntil([] { return QGuiApplication::screens().size() == 1; });
    }

    void show()
    {
        overlay->show({"Title", "Ten minutes on the news.", "Publish the pricing page", std::nullopt, "12 min left", "Ana",
                       1.0},
                      [this](BlockOverlay::Action action) { actions.push_back(action); });
        // Waits up to five seconds until both plates are viewable and one of them holds the
        // keyboard.
        spinUntil([this] { return plates().size() == 2 && onPlate(); }, 5000);
    }

    std::vector<TopLevel> plates() const
    {
        std::vector<TopLevel> out;
        for (const auto& w : x.stacking()) {
            // A plate is a viewable window that bypasses the window manager and is one of this
            // process's visible Qt top-level windows, matched by winId.
            if (w.overrideRedirect && w.viewable && ours(w.window)) out.push_back(w);
        }
        return out;
    }

    static bool ours(xcb_window_t window)
    {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->winId() == window) return true;
        }
        return false;
    }

    bool onPlate() const
    {
        const auto focus = x.focus();
        for (const auto& plate : plates()) {
            if (plate.window == focus) return true;
        }
        return false;
    }

    // Every viewable managed window lies below every plate.
    bool platesOnTop() const
    {
        // The list runs bottom to top, so every plate must sit above the highest managed window.
        // For example, [managed, plate, plate] gives lowest plate 1 and highest managed 0, which
        // passes. With no plate at all, the check fails.
        const auto all = x.stacking();
        std::size_t lowestPlate = all.size();
        std::size_t highestManaged = 0;
        bool anyManaged = false;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!all[i].viewable) continue;
            if (all[i].overrideRedirect && ours(all[i].window)) lowestPlate = std::min(lowestPlate, i);
            if (!all[i].overrideRedirect) {
                highestManaged = i;
                anyManaged = true;
            }
        }
        return lowestPlate < all.size() && (!anyManaged || highestManaged < lowestPlate);
    }

    HoldButton* holdButton() const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            // The first visible top-level that contains a HoldButton is taken.
            if (auto* hold = top->findChild<HoldButton*>()) return hold;
        }
        return nullptr;
    }

    // Members are built in declaration order. So the factory comes after the queue, clock, scale
    // and appearance it is given. Members are destroyed in reverse order, so the overlay goes
    // before screens and factory.
    XServer x;
    LiveMainQueue queue;
    LiveClock clock;
    FakeDisplayOptions display;
    Appearance appearance{display};
    TextScale scale;
    LiveOverlayPanelFactory factory{queue, clock, scale, appearance};
    std::unique_ptr<LiveScreenInfo> screens;
    std::unique_ptr<BlockOverlay> overlay;
    std::vector<BlockOverlay::Action> actions;
};

TEST_F(BlockPlateX11Test, PlatesCoverEachMonitorKeepTheKeyboardAndIgnoreStrayKeys)
{
    // This window holds the keyboard before the block, so the end of the test can check that it
    // gets the keyboard back.
    TestWindow before("zelkor-before", "ZelkorBefore", "Before");
    ASSERT_TRUE(before.ok());
    ASSERT_TRUE(before.activate());

    show();
    auto up = plates();
    ASSERT_EQ(up.size(), 2u);
    std::set<int> lefts;
    for (const auto& plate : up) {
        EXPECT_EQ(plate.geometry.size(), QSize(640, 800));
        lefts.insert(plate.geometry.x());
    }
    // Each monitor gets one 640x800 plate, at x 0 and x 640.
    EXPECT_EQ(lefts, (std::set<int>{0, 640}));
    EXPECT_TRUE(platesOnTop());
    EXPECT_TRUE(onPlate());

    // The grab joins the interventions' gallery.
    {
        const char* chosen = std::getenv("ZELKOR_GALLERY_DIR");
        // The folder comes from the environment if that variable is set, otherwise from the
        // compiled-in default.
        const QString folder = QString::fromLocal8Bit(chosen ? chosen : ZELKOR_INTERVENTIONS_GALLERY);
        QDir().mkpath(folder);
        // Both monitors side by side, as the virtual desktop shows them.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        QImage both(desktop.size(), QImage::Format_RGB32);
        QPainter painter(&both);
        for (QScreen* screen : QGuiApplication::screens()) {
            // grabWindow(0) grabs a whole screen. Each grab is shifted by the desktop's top-left,
            // so the image starts at (0, 0).
            painter.drawPixmap(screen->geometry().topLeft() - desktop.topLeft(), screen->grabWindow(0));
        }
        painter.end();
        both.save(QDir(folder).filePath("block-two-monitors.png"));
    }

    // A window going full screen, above and active stays below and loses
    // the keyboard again within a second. It goes before the block ends, so
    // the window manager has no newer window to hand the keyboard to.
    {
        TestWindow intruder("zelkor-intruder", "ZelkorIntruder", "Intruder");
        ASSERT_TRUE(intruder.ok());
        // The window asks for full screen and above, then is activated with xdotool. The plates
        // must still hold the keyboard and the top after a second.
        x.fullScreenAbove(intruder.window());
        TestWindow::run({"xdotool", "windowactivate", std::to_string(intruder.window())});
        pause(1000);
        EXPECT_TRUE(onPlate());
        EXPECT_TRUE(platesOnTop());
    }
    // The intruder is gone by now. The pause lets the window manager settle before keys are sent.
    pause(300);

    // Each of these keys must leave both plates up and report no action.
    for (const char* stray : {"Escape", "alt+F4", "space", "Tab"}) {
        ASSERT_TRUE(key(stray));
        pause(150);
        EXPECT_EQ(plates().size(), 2u) << stray;
    }
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(overlay->isVisible());

    // Return is the key that answers back, as the action checked below shows.
    ASSERT_TRUE(key("Return"));
    spinUntil([this] { return !actions.empty(); }, 3000);
    pause(200);
    EXPECT_EQ(actions, (std::vector<BlockOverlay::Action>{BlockOverlay::Action::back}));
    EXPECT_TRUE(plates().empty());
    // The window manager hands the focus back in its own time; a loaded machine is slow.
    spinUntil([&] { return x.focus() == before.window(); }, 5000);
    EXPECT_EQ(x.focus(), before.window());
}

TEST_F(BlockPlateX11Test, OnlyAFullHoldOverrides)
{
    show();
    HoldButton* hold = holdButton();
    ASSERT_TRUE(hold);
    // The centre of the hold button in global coordinates, the form xdotool takes.
    const QPoint at = hold->mapToGlobal(hold->rect().center());
    const auto x0 = std::to_string(at.x()), y0 = std::to_string(at.y());
    // A plain click releases at once, so it must not count as a hold.
    ASSERT_TRUE(TestWindow::run({"xdotool", "mousemove", x0, y0, "click", "1"}));
    pause(1500);
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(overlay->isVisible());

    // Presses, waits 1.8 seconds and then releases. Only this full hold may report override.
    ASSERT_TRUE(TestWindow::run({"xdotool", "mousemove", x0, y0, "mousedown", "1"}));
    pause(1800); // past the one-second hold
    TestWindow::run({"xdotool", "mouseup", "1"});
    pause(300);
    EXPECT_EQ(actions, (std::vector<BlockOverlay::Action>{BlockOverlay::Action::override}));
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(BlockPlateX11Test, RemovingAMonitorLeavesOnePlatePerScreen)
{
    show();
    // With the right monitor deleted, the test waits until Qt sees one screen and exactly one
    // plate remains. The block stays up and no action is reported.
    ASSERT_TRUE(xrandr({"--delmonitor", "right"}));
    spinUntil([this] { return QGuiApplication::screens().size() == 1 && plates().size() == 1; }, 5000);
    EXPECT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(plates().size(), 1u);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(actions.empty());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Set before QApplication is constructed, so Qt picks the xcb platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
