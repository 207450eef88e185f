#include "TestWindow.h"
#include "platform/LiveAccessibilityTrust.h"
#include "platform/X11Desktop.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// The root's claim of a window manager, put back however the test ends.
class TrustWmClaim {
public:
    TrustWmClaim(X11Desktop& desktop, X11Desktop::Window original) : desktop_(desktop), original_(original)
    {
        auto* c = desktop.connection();
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        atom_ = reply ? reply->atom : 0;
        std::free(reply);
    }
    ~TrustWmClaim() { claim(original_); }

    void claim(X11Desktop::Window check) { write(desktop_.root(), check); }
    void drop()
    {
        xcb_delete_property(desktop_.connection(), desktop_.root(), atom_);
        xcb_flush(desktop_.connection());
    }
    // A check window that names itself, as a window manager's does.
    X11Desktop::Window checkWindow()
    {
        auto* c = desktop_.connection();
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, desktop_.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        write(w, w);
        return w;
    }
    void destroy(X11Desktop::Window w)
    {
        xcb_destroy_window(desktop_.connection(), w);
        xcb_flush(desktop_.connection());
    }

private:
    void write(X11Desktop::Window on, X11Desktop::Window value)
    {
        xcb_change_property(desktop_.connection(), XCB_PROP_MODE_REPLACE, on, atom_, XCB_ATOM_WINDOW, 32, 1, &value);
        xcb_flush(desktop_.connection());
    }

    X11Desktop& desktop_;
    X11Desktop::Window original_;
    xcb_atom_t atom_ = 0;
};

} // namespace

// Against the virtual display of scripts/test-session, whose window
// manager's claim the test takes away and gives back; skipped without one.
TEST(LiveAccessibilityTrustTest, FollowsTheWindowManagerComingAndGoingWithoutAskingEachTime)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
    auto desktop = X11Desktop::connect();
    ASSERT_TRUE(desktop);
    const auto wm = desktop->windowManagerCheck();
    ASSERT_TRUE(wm) << "the session runs a window manager";
    TrustWmClaim claim(*desktop, *wm);

    X11EventThread events;
    LiveAccessibilityTrust trust(events);
    EXPECT_TRUE(trust.isTrusted());

    claim.drop(); // the window manager quit and cleared its claim
    EXPECT_TRUE(waitFor([&] { return !trust.isTrusted(); }));

    const auto other = claim.checkWindow(); // another one came
    claim.claim(other);
    EXPECT_TRUE(waitFor([&] { return trust.isTrusted(); }));

    claim.destroy(other); // and died, leaving its claim behind
    EXPECT_TRUE(waitFor([&] { return !trust.isTrusted(); }));

    claim.claim(*wm);
    EXPECT_TRUE(waitFor([&] { return trust.isTrusted(); }));
}
