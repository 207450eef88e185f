/*
 * Tests that several watchers share one X11 event thread. Each watch gives a setup callback, run
 * once on the thread's desktop connection, and an event callback that receives batches of events.
 * The counter subscribes to property changes on the root window and counts PropertyNotify events
 * for an atom only this test writes. Once the first watch is released, a further change still
 * reaches the second watcher but not the first, and the first's setup does not run again.
 */
#include "TestWindow.h"
#include "platform/X11Desktop.h"
#include "platform/X11EventThread.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// A property of the root that only this test writes.
constexpr char kEventThreadTestAtom[] = "_ZELKOR_EVENT_THREAD_TEST";

xcb_atom_t eventThreadTestAtom(xcb_connection_t* c)
{
    // The length leaves out the array's terminating NUL, and a missing reply gives XCB_ATOM_NONE.
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kEventThreadTestAtom - 1, kEventThreadTestAtom), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Counts the changes of the test's root property it hears.
struct RootPropertyCounter {
    std::atomic<int> setUp{0};
    std::atomic<int> changes{0};

    X11EventThread::Watch watchOn(X11EventThread& thread)
    {
        return thread.watch(
            [this](X11Desktop& desktop) {
                desktop.watchProperties(desktop.root(), true);
                ++setUp;
                return true;
            },
            [this](X11Desktop& desktop, const X11EventThread::Events& events) {
                const auto atom = eventThreadTestAtom(desktop.connection());
                for (const auto* event : events) {
                    // The top bit of response_type marks events sent by another client, so it is
                    // masked off before the type is compared.
                    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
                    if (reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == atom) ++changes;
                }
                return true; // the atom's reply was waited for
            });
    }
};

} // namespace

// Against the virtual display of scripts/test-session; skipped without one.
TEST(X11EventThreadTest, WatchersShareOneThreadAndAWatchGoneHearsNoMore)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
    auto desktop = X11Desktop::connect();
    ASSERT_TRUE(desktop);
    auto* c = desktop->connection();
    const auto atom = eventThreadTestAtom(c);
    std::uint32_t value = 0;
    const auto change = [&] {
        ++value;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, desktop->root(), atom, XCB_ATOM_CARDINAL, 32, 1, &value);
        xcb_flush(c);
    };

    X11EventThread thread;
    RootPropertyCounter first, second;
    auto firstWatch = first.watchOn(thread);
    ASSERT_TRUE(firstWatch);
    ASSERT_TRUE(waitFor([&] { return first.setUp == 1; }));
    auto secondWatch = second.watchOn(thread); // joins the running thread
    ASSERT_TRUE(waitFor([&] { return second.setUp == 1; }));

    change();
    EXPECT_TRUE(waitFor([&] { return first.changes >= 1 && second.changes >= 1; }));

    // From here the first counter must stay where it is while the second still hears changes.
    firstWatch.reset();
    const int firstBefore = first.changes;
    const int secondBefore = second.changes;
    change();
    EXPECT_TRUE(waitFor([&] { return second.changes > secondBefore; }));
    EXPECT_EQ(first.changes, firstBefore);
    EXPECT_EQ(first.setUp, 1);
}
