/*
 * Runs the built program as its own process against a local backend and the desktop's real X
 * display and session bus, then checks what the backend holds, what the tray item and notification
 * daemon show, and what was saved. Each test launches the program from the signed-in home the
 * fixture prepares. It acts through test windows, backend calls as the phone, or synthetic keys
 * from xdotool. It polls with within() up to kEventLimit for log lines or rows, and ends by
 * terminating the program and expecting exit code 0.
 */
#include "FakeNotificationServer.h"
#include "ProgramRig.h"
#include "StoredActivityQueue.h"
#include "TestStatusNotifierWatcher.h"
#include "TestWindow.h"

#include <QDBusConnection>

using namespace ProgramRig;

namespace {

// Signed in, with the entries the test windows are named by, as the
// desktop would have them.
class EndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        SignedInHome::SetUp();
        // A skipped or fatally failed base setup returns here, so no desktop entries are written
        // into a home that was never made ready.
        if (IsSkipped() || HasFatalFailure()) return;
        // StartupWMClass and Exec match the class "Slack" and name "slack" that the chat
        // TestWindow below is created with.
        ASSERT_TRUE(AtomicFile::write(home / "data/applications/slack.desktop",
            "[Desktop Entry]\nType=Application\nName=Slack\nStartupWMClass=Slack\nExec=slack\n"));
        // The class ExampleNotes ties this entry to the notes TestWindow, which is created with
        // that class.
        ASSERT_TRUE(AtomicFile::write(home / "data/applications/org.example.Notes.desktop",
            "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=ExampleNotes\nExec=notes\n"));
    }
};

} // namespace

TEST_F(EndToEndTest, ASessionStartedOnThePhoneIsSensedUploadedAndSignedOffAtQuit)
{
    auto program = launch();
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    TestWindow chat("slack", "Slack", "general - Team");
    ASSERT_TRUE(notes.ok() && chat.ok());

    const std::string commitment = client.seedCommitment(user, Json{{"outcome", "Ship the report"}})["id"];
    // The session is started as the phone, so the program can only learn of it from the backend,
    // which the next expectation waits for.
    const auto started = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}}));
    const std::string sessionId = started["sessionId"];
    EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("[status] live session " + sessionId); })) << program->log();

    ASSERT_TRUE(notes.activate());
    // Each window stays in front for 21 seconds before the next switch or the quit, so each
    // application has its own stretch of activity to upload.
    pause(21);
    ASSERT_TRUE(chat.activate());
    pause(21);
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();

    const Json events = rows("/rest/v1/activity_events?select=app_bundle,session_id&order=started_at.asc");
    std::map<std::string, std::string> sessionOf;
    // Rows come oldest first, so a later row for the same app overwrites an earlier one; a null
    // session_id becomes an empty string, so the check fails with the dump rather than throwing on
    // a type mismatch.
    for (const auto& row : events)
        if (row["app_bundle"].is_string()) sessionOf[row["app_bundle"]] = row["session_id"].is_string() ? row["session_id"].get<std::string>() : "";
    EXPECT_EQ(sessionOf["org.example.Notes"], sessionId) << events.dump();
    // The Slack window is expected under this bundle id, not under the desktop entry's name.
    EXPECT_EQ(sessionOf["com.tinyspeck.slackmacgap"], sessionId) << events.dump();

    const Json presence = rows("/rest/v1/device_presence?select=online_at,left_at&device=eq.mac");
    // Exactly one presence row for the desktop device; online_at is set from the start, and
    // left_at is set only by the sign-off at quit.
    ASSERT_EQ(presence.size(), 1u) << presence.dump();
    EXPECT_FALSE(presence[0]["online_at"].is_null());
    EXPECT_FALSE(presence[0]["left_at"].is_null()) << "signed off at quit";

    const auto saved = store.loadSessionState();
    ASSERT_EQ(saved.kind, SessionStore::SessionLoad::Kind::signedIn);
    // The store is read after the program exits, so this compares the seeded token with whatever
    // the program left saved.
    EXPECT_NE(saved.session->refreshToken, user.refreshToken) << "the launch refreshed the token and kept the new one";
}

TEST_F(EndToEndTest, ARowLeftQueuedAtQuitIsUploadedOnceAtTheNextLaunch)
{
    auto program = launch();
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    TestWindow chat("slack", "Slack", "general - Team");
    ASSERT_TRUE(notes.ok() && chat.ok());
    ASSERT_TRUE(notes.activate());
    pause(21);
    // With the backend stopped before quit, the upload of the notes stretch cannot be confirmed,
    // so it must stay in the on-disk queue.
    server.stop();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
    const auto queued = storedActivityIds(home / "data/QELDesktop");
    ASSERT_GE(queued.size(), 1u) << "the unconfirmed row stays queued";
    const std::string extId = queued[0];

    server.start();
    auto again = launch("again.log");
    // The queued row's ext_id is the key: the next launch must upload it without any new activity.
    EXPECT_TRUE(within(kEventLimit, [&] { return rows("/rest/v1/activity_events?select=ext_id&ext_id=eq." + extId).size() == 1; }));
    EXPECT_EQ(again->terminate(kExitLimit), 0) << again->log();
    // Checked again after the second program has quit, so a repeated upload would show up here as
    // two rows.
    EXPECT_EQ(rows("/rest/v1/activity_events?select=ext_id&ext_id=eq." + extId).size(), 1u) << "uploaded once";
}

TEST_F(EndToEndTest, ASecondLaunchActivatesTheFirstAndLeaves)
{
    auto first = launch();
    // Built directly rather than through launch(), with the same environment, so it meets the
    // first copy that is already running.
    Program second(environment(), home / "second.log");
    EXPECT_EQ(second.waitForExit(kExitLimit), 0) << second.log();
    EXPECT_TRUE(second.logged("activated the running copy")) << second.log();
    EXPECT_EQ(first->terminate(kExitLimit), 0) << first->log();
}

TEST_F(EndToEndTest, TwoControlTapsSummonAndTheUpdateRowNamesTheBackendsVersion)
{
    // Pretending to be version 0.0.1 makes the backend's offer of the real build version count as
    // an update in the log.
    auto program = launch("zelkor.log", {"--pretend-version", "0.0.1"});
    EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("update: latest.json offers " ZELKOR_VERSION); })) << program->log();
    // The check runs at every start: the workspace trace is not its log.
    const auto trace = AtomicFile::read(home / "data/Zelkor/workspace-trace.log").value_or("");
    EXPECT_EQ(trace.find("latest.json"), std::string::npos) << trace;
    EXPECT_FALSE(program->logged("No Icon set")) << "the tray icon is shown with its icon";
    pause(1); // the key reader has started
    // A key pressed between the two Controls breaks the pair, so no summon may follow.
    ASSERT_TRUE(run({"xdotool", "key", "ctrl", "a", "ctrl"}));
    pause(1);
    EXPECT_EQ(count(program->log(), "[zelkor] summoned"), 0) << program->log();
    // The 600 ms delay between these two taps also must not summon. The wait below for exactly one
    // summon is met only by the quick pair on the next line.
    ASSERT_TRUE(run({"xdotool", "key", "--delay", "600", "ctrl", "ctrl"}));
    ASSERT_TRUE(run({"xdotool", "key", "ctrl", "ctrl"}));
    EXPECT_TRUE(within(kEventLimit, [&] { return count(program->log(), "[zelkor] summoned") == 1; })) << program->log();
    // The coach card is found as a visible window whose name is exactly Coach.
    EXPECT_TRUE(within(kEventLimit, [&] { return !output("xdotool search --onlyvisible --name '^Coach$' 2>/dev/null").empty(); }))
        << "the summon opens the coach's card";
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(EndToEndTest, TheTrayItemsToolTipAndMenuFollowASessionStartedOnThePhoneWithItsClock)
{
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    // The test watcher has to own the tray watcher name on the session bus, or the program's item
    // would register elsewhere.
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    auto program = launch();
    ASSERT_TRUE(within(kEventLimit, [&] { return !watcher.items().isEmpty(); })) << "the item never registered\n" << program->log();
    const TrayItem item{watcher.items().first().toStdString()};

    const std::string commitment = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the report"}})["id"];
    client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}});
    std::string tip;
    EXPECT_TRUE(within(kEventLimit, [&] {
        tip = item.property("ToolTip");
        return tip.find("Zelkor: session active, Ship the report") != std::string::npos;
    })) << tip << program->log();
    std::string later;
    // Waiting for a tool tip that differs from the first one shows that the session clock in it
    // advances.
    EXPECT_TRUE(within(kEventLimit, [&] {
        later = item.property("ToolTip");
        return later.find("Zelkor: session active") != std::string::npos && later != tip;
    })) << "the clock ticks: " << later;
    const std::string menu = item.menu();
    // Labels are matched with their quotes, and " so far\"" as a label's ending, so only whole
    // menu entries count.
    for (const char* line : {"\"RUNNING\"", "\"Ship the report\"", " so far\"", "\"Pause\"", "\"Quit Zelkor\""})
        EXPECT_NE(menu.find(line), std::string::npos) << line << " in " << menu;
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(EndToEndTest, WithoutATrayTheProgramOutlivesItsClosedWindowAndASecondLaunchShowsIt)
{
    // No tray watcher is claimed in this test, only the notification daemon, so the program runs
    // without a tray.
    FakeNotificationServer daemon(QDBusConnection::sessionBus());
    ASSERT_TRUE(daemon.claimed()) << "another notification daemon owns the name";
    auto first = launch();
    std::string windows;
    ASSERT_TRUE(within(kEventLimit, [&] {
        windows = output("xdotool search --onlyvisible --pid " + std::to_string(first->pid()) + " 2>/dev/null");
        return !windows.empty();
    }));
    // Only the first window id xdotool prints is used.
    const std::string window = windows.substr(0, windows.find('\n'));
    // The window manager's own close, as a user's click on the title bar's cross.
    ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", window, "key", "alt+F4"}));
    EXPECT_TRUE(within(kEventLimit, [&] { return output("xdotool search --onlyvisible --pid " + std::to_string(first->pid()) + " 2>/dev/null").empty(); }))
        << "the window closed";
    // waitForExit(2) returning false means the process was still alive two seconds after its
    // window closed.
    EXPECT_FALSE(first->waitForExit(2)) << "the program keeps running without its window\n" << first->log();
    // Said while its own window was still active, the notice waits for the
    // window to leave the front, then reaches the daemon.
    EXPECT_TRUE(within(kEventLimit, [&] {
        return std::ranges::any_of(daemon.shown, [](const auto& shown) { return shown.summary == "Zelkor keeps running"; });
    })) << first->log();

    Program second(environment(), home / "second.log");
    EXPECT_EQ(second.waitForExit(kExitLimit), 0) << second.log();
    // Two shows: the one at launch and the one the second launch's activation causes.
    EXPECT_TRUE(within(kEventLimit, [&] { return count(first->log(), "main window shown") == 2; })) << first->log();
    EXPECT_EQ(first->terminate(kExitLimit), 0) << first->log();
}

// The last minutes and the end of a session the phone started reach the
// desktop's notification daemon: held while our window is in front, shown
// once another application's is.
TEST_F(EndToEndTest, TheLastMinutesAndTheSessionsEndReachTheNotificationDaemon)
{
    FakeNotificationServer daemon(QDBusConnection::sessionBus());
    ASSERT_TRUE(daemon.claimed()) << "another notification daemon owns the name";
    // The flip clock at the top of the screen says the last five minutes
    // itself; with the countdown in the tray the notification says them.
    const auto defaults = home / "config/com.halvek.qel.desktop/defaults.json";
    std::filesystem::create_directories(defaults.parent_path());
    // The placement is written before launch, so the program starts with the countdown in the
    // tray.
    ASSERT_TRUE(AtomicFile::write(defaults, "{\"ZelkorFlipTimerPlacement\": \"menuBar\"}\n"));
    auto program = launch();
    const std::string pid = std::to_string(program->pid()) + "\n";
    // xdotool prints the pid with a trailing newline, hence the newline added to the expected
    // text.
    ASSERT_TRUE(within(kEventLimit, [&] { return output("xdotool getactivewindow getwindowpid 2>/dev/null") == pid; })) << "our window is active";
    // Matches by prefix, because the summaries go on past the fixed opening that the test checks.
    const auto shown = [&daemon](const std::string& start) {
        return std::ranges::any_of(daemon.shown, [&start](const auto& notice) { return notice.summary.toStdString().starts_with(start); });
    };

    // Five minutes long: the last five minutes begin at once, while our window is in front.
    const std::string commitment = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the report"}})["id"];
    const std::string sessionId = DevServerClient::json(client.brain(user, "start_session",
        Json{{"commitmentId", commitment}, {"device", "phone"}, {"preparation", {{"plannedMinutes", 5}}}}))["sessionId"];
    EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("block-five-left waits: a window of ours is active"); })) << program->log();
    EXPECT_FALSE(shown("5 min left on "));
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    ASSERT_TRUE(notes.ok());
    // Activating the notes window moves ours out of the front, which releases the held notice.
    ASSERT_TRUE(notes.activate());
    EXPECT_TRUE(within(kEventLimit, [&] { return shown("5 min left on "); })) << program->log();
    EXPECT_FALSE(shown("Session ended"));

    // Ended on the phone while the notes are in front.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The end is sent as a phone event with its own id and seq 1, timed now in epoch milliseconds,
    // as the phone would send it.
    const auto ended = client.brain(user, "apply_events",
        Json{{"sessionId", sessionId}, {"events", Json::array({Json{{"id", "end-" + sessionId}, {"seq", 1}, {"device", "phone"}, {"at", now},
                                                      {"event", {{"type", "end_session"}, {"at", now}}}}})}});
    // The body is printed on failure so a rejected event shows the backend's reason.
    ASSERT_EQ(ended.status, 200) << ended.body;
    EXPECT_TRUE(within(kEventLimit, [&] { return shown("Session ended"); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}
