/*
 * Checks the drift monitor on real windows of an X display and against a locally run backend, with
 * timers on virtual time. The X fixture puts TestDesktopApps and DriftRig on one TestMainQueue: a
 * test raises a real TestWindow, waits for the window manager to settle, then asks the monitor
 * what is in front. The backend fixture signs a user in, seeds a commitment and starts a session
 * before each test, so the monitor reads a live session and writes real drift_events rows.
 * LosingTransport wraps the live transport so the reply to the first episode insert fails while
 * the row is still stored. Tests that need windows skip when DISPLAY is unset.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "DriftRig.h"
#include "SpinEventLoop.h"
#include "TestDesktopApps.h"
#include "TestWindow.h"

#include "platform/LiveHttpTransport.h"

#include <cstdlib>
#include <gtest/gtest.h>

// The monitor's reading of real windows on scripts/test-session's virtual
// display, with virtual time; skipped without a display.
class DriftMonitorX11Test : public ::testing::Test {
protected:
    // Desktop and rig are built only once a display is known, so a skipped test leaves both null.
    // The desktop comes first because the rig is handed its application list.
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
        desktop = std::make_unique<TestDesktopApps>(queue);
        rig = std::make_unique<DriftRig>(queue, &desktop->apps());
    }

    // Members are destroyed in reverse order, so the queue outlives the rig and desktop that were
    // built on it.
    TestMainQueue queue;
    std::unique_ptr<TestDesktopApps> desktop;
    std::unique_ptr<DriftRig> rig;
};

// The music player's window counts as a rule catch, with the rule's display name as its reason.
// The notes window gives a verdict with neither reason nor kind, which is how a clean window
// reads.
TEST_F(DriftMonitorX11Test, ReadsAMusicPlayerAsARuleCatchAndNotesAsClean)
{
    TestWindow player("spotify", "Spotify", "Spotify Premium");
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    ASSERT_TRUE(player.ok() && notes.ok());
    ASSERT_TRUE(desktop->managed({player.pid(), notes.pid()}));
    ASSERT_TRUE(player.activate());
    // Raising a window through the window manager does not take effect at once, so the test polls
    // until the player is really in front.
    ASSERT_TRUE(desktop->settle([&] { return desktop->frontIs(player.pid()); }));

    auto& tracker = rig->rig.tracker;
    // The tracker must be running and report a current window before readForeground has anything
    // to judge.
    tracker.start();
    ASSERT_TRUE(tracker.current());
    auto fg = rig->monitor->readForeground();
    ASSERT_TRUE(fg);
    EXPECT_EQ(fg->bundle, "com.spotify.client");
    EXPECT_EQ(fg->subject, "com.spotify.client");
    EXPECT_EQ(fg->reason, "Spotify");
    EXPECT_EQ(fg->kind, Ladder::CatchClass::rule);

    ASSERT_TRUE(notes.activate());
    // The wait is on the tracker's view, not the desktop's, because the monitor judges whatever
    // the tracker reports.
    ASSERT_TRUE(desktop->settle([&] { return tracker.current() && tracker.current()->pid == notes.pid(); }));
    fg = rig->monitor->readForeground();
    ASSERT_TRUE(fg);
    EXPECT_EQ(fg->bundle, "org.example.Notes");
    EXPECT_FALSE(fg->reason);
    EXPECT_FALSE(fg->kind);
    tracker.stop();
}

// ---------------------------------------------------------------- Against the local backend

namespace {

using namespace std::chrono_literals;

// The live transport, except that the reply to the first episode insert is
// lost on its way back (the row is stored all the same).
class LosingTransport final : public HttpTransport {
public:
    // Only the first POST to drift_events while the flag is set is diverted. That request still
    // goes to the live server, so the row is stored, but its completion always gets a network
    // error whatever the server answered.
    void send(HttpRequest request, std::function<void(HttpResult)> completion) override
    {
        const bool lose = loseFirstInsert && request.method == "POST" && request.url.find("/rest/v1/drift_events") != std::string::npos;
        if (!lose) return live_.send(std::move(request), std::move(completion));
        // The flag is cleared before sending, so the retry and every later insert go through
        // untouched. The test also watches this flag to learn when the insert has left.
        loseFirstInsert = false;
        live_.send(std::move(request), [completion = std::move(completion)](HttpResult) { completion(FakeHttpTransport::networkError()); });
    }
    // Synchronous sends are passed straight through and never lost.
    std::optional<HttpResult> sendAndWait(HttpRequest request, Seconds limit) override { return live_.sendAndWait(std::move(request), limit); }

    bool loseFirstInsert = false;

private:
    LiveHttpTransport live_;
};

// The monitor on virtual time against the local backend: the session it
// reads and the rows it leaves are the server's.
class DriftBackendTest : public ::testing::Test {
protected:
    // The steps depend on each other: the sign-in gives the token for the seed, the seeded
    // commitment's id starts the session, and the returned session id is what the tests expect the
    // monitor to pick up.
    void SetUp() override
    {
        user = client.signIn("drift@example.com");
        commitmentId = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the draft"}, {"title", "Draft"}})["id"];
        sessionId = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitmentId}}))["sessionId"];
        client.brain(user, "refresh_context");
    }

    // The monitor's token and user id come from the signed-in user. Each test calls this before
    // starting the monitor.
    void use(DriftRig& rig)
    {
        rig.monitor->tokenProvider = [this](std::function<void(std::optional<std::string>)> give) { give(user.accessToken); };
        rig.monitor->userIdProvider = [this] { return std::optional<std::string>(user.id); };
    }

    // Fetched as the signed-in user, as a JSON array holding only the columns the tests check.
    Json drifts() { return DevServerClient::json(client.get(user, "/rest/v1/drift_events?select=id,app_name,resolution,catch_class,ended_at")); }

    // The client is built from the server, so the server must be declared first. Rigs are local to
    // each test and go before the queue and transport they hold.
    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
    std::string commitmentId, sessionId;
    TestMainQueue queue;
    LosingTransport transport;
};

} // namespace

// Trace: the session label settles to the commitment's outcome, and 13 s lets the session settle.
// The player then stays in front for 4.5 s, past the dwell, so an episode opens. Its insert is
// stored, but the reply comes back as a failure. After 5.5 s, past the first 5 s retry delay, the
// insert is sent again and the episode gets its row id.
TEST_F(DriftBackendTest, AStartedSessionIsAppliedWithItsNameAndALostInsertReplyLeavesOneRow)
{
    // No desktop is passed, so the rig's own fake application list stands in for real windows.
    DriftRig rig(queue, nullptr, DriftRig::Backend{BackendConfig{server.url(), server.publishableKey()}, transport});
    use(rig);
    // Notes is made frontmost and listed before the tracker starts, so the first window seen is
    // the work.
    rig.apps.setFrontmost(DriftRig::kNotes);
    rig.apps.add(DriftRig::kNotes);
    rig.rig.tracker.start();
    rig.monitor->start();
    ASSERT_TRUE(settleWith(queue, [&] { return rig.monitor->sessionLabel() == std::optional<std::string>("Ship the draft"); }));
    EXPECT_EQ(rig.monitor->liveSessionId(), sessionId);
    queue.advanceBy(13s);

    transport.loseFirstInsert = true;
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(4.5s);
    ASSERT_TRUE(rig.monitor->openDrift());
    ASSERT_TRUE(settleWith(queue, [&] { return !transport.loseFirstInsert; }));
    // The condition never holds, so this only spins the queue for 300 rounds to let the failed
    // reply be handled before time moves on.
    settleWith(queue, [&] { return false; }, 300); // the lost reply comes back as a failure
    queue.advanceBy(5.5s);                         // the retry
    ASSERT_TRUE(settleWith(queue, [&] { return rig.monitor->openDrift() && rig.monitor->openDrift()->id; }));

    rig.monitor->answerDrift(DriftChoice::Kind::breakTime);
    ASSERT_TRUE(settleWith(queue, [&] {
        const Json rows = drifts();
        // Exactly one row shows that the retried insert did not add a second row beside the one
        // that was already stored.
        return rows.size() == 1 && rows[0]["resolution"] == "break";
    })) << drifts().dump();
    const Json rows = drifts();
    EXPECT_EQ(rows[0]["app_name"], "Spotify");
    EXPECT_EQ(rows[0]["catch_class"], "rule");
    // ended_at is filled by the close that the break answer sends.
    EXPECT_FALSE(rows[0]["ended_at"].is_null());
}

// What a user sees: a real music player window in front during a session
// leaves an episode row, and the work window brought back closes it.
TEST_F(DriftBackendTest, AMusicPlayerInFrontLeavesARowClosedWhenTheWorkComesBack)
{
    // Checked before any window is made, since TestWindow and TestDesktopApps need the display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
    TestDesktopApps desktop(queue);
    TestWindow player("spotify", "Spotify", "Spotify Premium");
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    ASSERT_TRUE(player.ok() && notes.ok());
    ASSERT_TRUE(desktop.managed({player.pid(), notes.pid()}));
    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(desktop.settle([&] { return desktop.frontIs(notes.pid()); }));

    // The rig reads the real desktop's applications, so the foreground comes from X rather than
    // the fake list.
    DriftRig rig(queue, &desktop.apps(), DriftRig::Backend{BackendConfig{server.url(), server.publishableKey()}, transport});
    use(rig);
    rig.rig.tracker.start();
    rig.monitor->start();
    ASSERT_TRUE(settleWith(queue, [&] { return rig.monitor->liveSessionId() == std::optional<std::string>(sessionId); }));
    queue.advanceBy(13s); // the session settles

    ASSERT_TRUE(player.activate());
    ASSERT_TRUE(desktop.settle([&] { return desktop.frontIs(player.pid()); }));
    // The loop moves at most 10 virtual seconds and spins 20 rounds after each step, so focus
    // events and HTTP replies are handled. It stops as soon as an episode opens.
    for (int i = 0; i < 10 && !rig.monitor->openDrift(); ++i) {
        queue.advanceBy(1s); // the 3 s dwell, on virtual time
        settleWith(queue, [] { return false; }, 20);
    }
    ASSERT_TRUE(rig.monitor->openDrift());
    // The insert reaches the server asynchronously, so the test polls the table until the row
    // appears.
    ASSERT_TRUE(settleWith(queue, [&] { return drifts().size() == 1; })) << drifts().dump();
    // An episode still open has no resolution yet.
    EXPECT_TRUE(drifts()[0]["resolution"].is_null());

    ASSERT_TRUE(notes.activate());
    ASSERT_TRUE(desktop.settle([&] { return desktop.frontIs(notes.pid()); }));
    queue.advanceBy(1s); // the focus change is checked 0.2 s later
    // Bringing the work back closes the row as returned and clears the open episode.
    ASSERT_TRUE(settleWith(queue, [&] { return drifts()[0]["resolution"] == "returned"; })) << drifts().dump();
    EXPECT_FALSE(rig.monitor->openDrift());
}
