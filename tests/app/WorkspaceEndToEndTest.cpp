/*
 * Checks that starting a commitment prepares its workspace. The two apps named in its expected
 * apps open from desktop entries written in SetUp, and a third window already running is
 * minimised. Tests start through the tray menu, reached via a test status-notifier watcher, or
 * through the coach, and press the sheets' buttons over the accessibility bus. They verify with
 * xdotool and xprop, the program's log, the backend's session rows and the recipe store's active
 * record. The test windows note their process ids in a file named in the program's environment,
 * which LaunchedWindows reads so it can end them at teardown.
 */
#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "TestStatusNotifierWatcher.h"
#include "TestWindow.h"
#include "records/WorkspaceFingerprint.h"
#include "workspace/launch/WorkspaceLaunchRecipe.h"
#include "workspace/launch/WorkspaceRecipeStore.h"

#include <QDBusConnection>
#include <sstream>

using namespace ProgramRig;

namespace {

// The windows the program started from the desktop entries below: each
// notes its process in a file and stays until it is ended, which the test
// does as it ends (they are the program's children, not the test's).
class LaunchedWindows {
public:
    explicit LaunchedWindows(std::filesystem::path file) : file_(std::move(file)) {}
    // Sends SIGTERM to each process id found in the file at destruction; a missing or empty file
    // sends nothing.
    ~LaunchedWindows()
    {
        for (const pid_t pid : pids()) ::kill(pid, SIGTERM);
    }
    // Not copyable, so only one object signals the recorded processes.
    LaunchedWindows(const LaunchedWindows&) = delete;
    LaunchedWindows& operator=(const LaunchedWindows&) = delete;

    const std::filesystem::path& file() const { return file_; }
    std::vector<pid_t> pids() const
    {
        std::vector<pid_t> out;
        std::istringstream lines(AtomicFile::read(file_).value_or(""));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("pid ", 0) == 0) out.push_back(static_cast<pid_t>(std::stol(line.substr(4))));
        return out;
    }

private:
    std::filesystem::path file_;
};

// The mapped windows whose WM_CLASS class is `wmClass`, one id a line.
std::string shownOfClass(const std::string& wmClass)
{
    // The class is anchored with ^ and $, so ExampleNotes does not match ExampleNotesHelper; an
    // empty string means no mapped window of that class, and errors are discarded.
    return output("xdotool search --onlyvisible --class '^" + wmClass + "$' 2>/dev/null");
}

// A window whose WM_STATE reads Iconic is minimised; stderr is folded into the output, so an error
// text without that word reads as not iconic.
bool iconic(std::uint32_t window) { return output("xprop -id " + std::to_string(window) + " WM_STATE 2>&1").find("Iconic") != std::string::npos; }

// A commitment whose workspace opens Notes and Slack, and three desktop
// entries: Notes and Slack start a test window of that class, and Spotify
// names the window the test keeps running beside them.
class WorkspaceEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        SignedInHome::SetUp();
        // Stops when the base setup skipped or failed, since the home and user that the steps
        // below write into may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string window = ZELKOR_TEST_WINDOW;
        // Writes a minimal desktop entry into the test home; StartupWMClass is the window class
        // the entry's program shows, the same class shownOfClass later searches for.
        const auto entry = [&](const std::string& file, const std::string& name, const std::string& wmClass, const std::string& exec) {
            ASSERT_TRUE(AtomicFile::write(home / "data/applications" / file,
                "[Desktop Entry]\nType=Application\nName=" + name + "\nStartupWMClass=" + wmClass + "\nExec=" + exec + "\n"));
        };
        entry("org.example.Notes.desktop", "Notes", "ExampleNotes", window + " notes ExampleNotes Notes");
        entry("slack.desktop", "Slack", "Slack", window + " slack Slack Slack");
        // This entry's Exec is never run here: each test that needs the third app starts its own
        // test window of that class before launch.
        entry("spotify.desktop", "Spotify", "Spotify", "spotify");
        // Replaces whatever extraEnvironment held; the variable names the file where the test
        // windows note their processes, the one LaunchedWindows reads.
        extraEnvironment = {"ZELKOR_TEST_WINDOW_ARGV=" + launched.file().string()};
        commitment = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the report"}, {"expectedApps", {"Notes", "Slack"}}})["id"];
        ASSERT_FALSE(commitment.empty());
    }

    // Clicks the tray's Start on the commitment until its start sheet shows
    // in the program's window, and answers the sheet's controls.
    std::optional<AtspiDriver::Widget> openSheet(const TrayItem& item, const AtspiDriver& window, const std::string& title)
    {
        const auto focusAndStart = AtspiDriver::byRoleAndName("push button", "Focus and start");
        std::optional<AtspiDriver::Widget> found;
        // Clicks the entry whose label holds an opening curly quote and the title, probing for the
        // sheet's button for half a second after each click, for up to 60; found stays empty if
        // the sheet never shows.
        item.clickUntil("Start \u201c" + title, [&] { return (found = window.find(focusAndStart, 0.5)).has_value(); }, 60);
        return found;
    }

    // A click where the widget is on screen (a line that edits on a click
    // offers no action of its own), then the keys typed into what it opens.
    static bool clickAndType(const AtspiDriver::Widget& widget, const std::string& text)
    {
        // centre gives the widget's point on screen, or nothing when it has none, which fails the
        // click.
        const auto at = AtspiDriver::centre(widget);
        if (!at) return false;
        // Steps run in order and stop at the first failure: move with --sync so the pointer is
        // there before clicking, wait half a second for the editor to open, type at 20 ms a key,
        // then press Return to commit.
        return run({"xdotool", "mousemove", "--sync", std::to_string(at->first), std::to_string(at->second), "click", "1"})
            && run({"xdotool", "sleep", "0.5"}) && run({"xdotool", "type", "--delay", "20", text}) && run({"xdotool", "key", "Return"});
    }

    // Ended and its outcome recorded, as the phone's debrief sends them.
    void finishOnThePhone(const std::string& sessionId)
    {
        // One timestamp in epoch milliseconds serves both the envelope and the event body.
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        // Wraps a body as a phone event numbered seq: seq 1 with type end_session gets the id
        // sev_phone_1-end_session.
        const auto event = [&](int seq, Json body) {
            const std::string type = body["type"];
            body["at"] = at;
            return Json{{"id", "sev_phone_" + std::to_string(seq) + "-" + type}, {"seq", seq}, {"device", "phone"}, {"at", at}, {"event", body}};
        };
        // Ends the session first (seq 1), then completes it with outcome done (seq 2).
        const auto response = client.brain(user, "apply_events",
            Json{{"sessionId", sessionId}, {"events", {event(1, {{"type", "end_session"}}), event(2, {{"type", "complete"}, {"outcome", "done"}})}}});
        ASSERT_EQ(response.status, 200) << response.body;
    }

    std::string commitment;
    // Reads the pid file under the test home; its destructor ends the test windows when the
    // fixture goes.
    LaunchedWindows launched{home / "launched"};
    // Points at the program's data folder in the test home, so tests can read the active workspace
    // record.
    WorkspaceRecipeStore recipes{home / "data/QELDesktop", clock};
};

} // namespace

TEST_F(WorkspaceEndToEndTest, AStartThroughTheSheetsFocusOpensTwoAppsHidesTheThirdAndAKilledRunLeavesTheOfferToTheNextLaunch)
{
    // Claims the tray watcher name on the session bus so the program's status item registers here;
    // claimed is false when another watcher already holds the name.
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    // The third app's window runs before launch, so preparing has something to put away.
    TestWindow music("spotify", "Spotify", "Liked songs");
    ASSERT_TRUE(music.ok());
    ASSERT_TRUE(within(30, [&] { return !shownOfClass("Spotify").empty(); }));

    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    auto program = launch();
    ASSERT_TRUE(within(30, [&] { return !watcher.items().isEmpty(); })) << "the item never registered\n" << program->log();
    // Takes the first registered item as the program's.
    const TrayItem item{watcher.items().first().toStdString()};
    const std::string start = "Start \u201cShip the report";
    ASSERT_TRUE(within(30, [&] { return item.entry(start).has_value(); })) << item.menu() << program->log();
    // The start goes through the sheet's "Focus and start".
    auto sheetWindow = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(sheetWindow) << "the program is not on the accessibility bus";
    const auto focusAndStart = openSheet(item, *sheetWindow, "Ship the report");
    ASSERT_TRUE(focusAndStart) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*focusAndStart));
    // The overlay's log line marks that preparing began.
    ASSERT_TRUE(within(60, [&] { return program->logged("[wait] shown preparing"); })) << program->log();

    // The workspace opens from its entries, the rest is put away while the
    // overlay is up, and the overlay comes down.
    EXPECT_TRUE(within(30, [&] { return launched.pids().size() == 2; })) << program->log();
    EXPECT_TRUE(within(30, [&] { return !shownOfClass("ExampleNotes").empty() && !shownOfClass("Slack").empty(); })) << program->log();
    // The third window must be minimised while the two workspace apps stay mapped.
    EXPECT_TRUE(within(30, [&] { return iconic(music.window()); })) << program->log();
    ASSERT_TRUE(within(30, [&] { return program->logged("[workspace] prepare opened="); })) << program->log();
    EXPECT_TRUE(within(30, [&] { return program->logged("[wait] hidden after"); })) << program->log();
    const std::string log = program->log();
    // These are the positions of the two lines in the log, and a smaller offset for the overlay
    // line means it was written first. The exact texts pin one screen, two apps opened, none
    // failed and one hidden.
    const auto overlay = log.find("[wait] shown preparing on 1 screen(s), visible=1");
    const auto prepared = log.find("[workspace] prepare opened=2 failed=0 hidden=1");
    ASSERT_NE(overlay, std::string::npos) << log;
    ASSERT_NE(prepared, std::string::npos) << log;
    EXPECT_LT(overlay, prepared) << "the overlay was up before anything was put away";
    const auto sessions = rows("/rest/v1/sessions?select=id&commitment_id=eq." + commitment);
    ASSERT_EQ(sessions.size(), 1u) << sessions.dump();
    const std::string sessionId = sessions[0]["id"];
    // The active record ties the prepared workspace to this session and names the one app it hid,
    // by display name.
    const auto record = recipes.loadActive();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->sessionId, std::optional(sessionId));
    ASSERT_EQ(record->hiddenApps.size(), 1u);
    EXPECT_EQ(record->hiddenApps[0].displayName, "Spotify");

    // Killed mid-session, and the session finished on the phone meanwhile:
    // nothing is put back until the user says so, and the next launch
    // holds the offer.
    program->kill();
    // The session is ended and completed on the backend while no program runs, as a phone would do
    // it.
    finishOnThePhone(sessionId);
    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    // A separate log file keeps this run's lines apart from the killed run's.
    auto again = launch("again.log");
    EXPECT_TRUE(within(30, [&] { return again->logged("[workspace] put-back offered at launch: 1 hidden app(s)"); })) << again->log();
    // The window is still minimised: the new launch puts nothing back on its own.
    EXPECT_TRUE(iconic(music.window()));

    // The offer shows as the dashboard's sheet; putting it back shows
    // Spotify again and the sheet goes with the offer.
    auto window = AtspiDriver::forProcess(again->pid(), 30);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    const auto putBack = window->find(AtspiDriver::byRoleAndName("push button", "Put it back"), 30);
    ASSERT_TRUE(putBack) << again->log();
    ASSERT_TRUE(AtspiDriver::press(*putBack));
    EXPECT_TRUE(within(30, [&] { return !iconic(music.window()); })) << again->log();
    // Each probe waits half a second; the loop ends once the button is gone along with the offer.
    EXPECT_TRUE(within(10, [&] { return !window->find(AtspiDriver::byRoleAndName("push button", "Put it back"), 0.5); })) << "the offer is cleared";
    EXPECT_EQ(again->terminate(10), 0) << again->log();
}

TEST_F(WorkspaceEndToEndTest, TheCoachsPrepareCardFocusesTheStartOpeningTheTwoAppsAndHidingTheThird)
{
    TestWindow music("spotify", "Spotify", "Liked songs");
    ASSERT_TRUE(music.ok());
    ASSERT_TRUE(within(30, [&] { return !shownOfClass("Spotify").empty(); }));
    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    auto program = launch();
    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";

    // The coach starts the commitment, and its prepare card asks how.
    pause(1); // the key reader has started
    // Two Ctrl presses open the coach window, whose title the next line checks; output keeps the
    // trailing newline.
    ASSERT_TRUE(run({"xdotool", "key", "ctrl", "ctrl"}));
    ASSERT_TRUE(within(kEventLimit, [&] { return output("xdotool getactivewindow getwindowname 2>/dev/null") == "Coach\n"; })) << program->log();
    // Typed into the coach and sent with Return; the prepare card's Focus and start then appears
    // in the program's window.
    ASSERT_TRUE(run({"xdotool", "type", "--delay", "30", "start 1"}));
    ASSERT_TRUE(run({"xdotool", "key", "Return"}));
    const auto focus = app->find(AtspiDriver::byRoleAndName("push button", "Focus and start"), 30);
    ASSERT_TRUE(focus) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*focus));

    EXPECT_TRUE(within(30, [&] { return launched.pids().size() == 2; })) << program->log();
    EXPECT_TRUE(within(30, [&] { return !shownOfClass("ExampleNotes").empty() && !shownOfClass("Slack").empty(); })) << program->log();
    EXPECT_TRUE(within(30, [&] { return iconic(music.window()); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(WorkspaceEndToEndTest, TheStartSheetDefinesTheSessionAndCancelLeavesNone)
{
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    // A separate commitment with an empty minimumProgress, so the at-start value checked below can
    // only come from the sheet.
    const std::string work = client.seedCommitment(user,
        Json{{"outcomeStatement", "Write the brief"}, {"definitionOfDone", "The brief is sent"}, {"minimumProgress", ""}, {"expectedApps", {"Notes", "Slack"}}})["id"];
    ASSERT_FALSE(work.empty());
    const auto sessionsOf = [&] { return rows("/rest/v1/sessions?select=id,data&commitment_id=eq." + work); };

    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    auto program = launch();
    ASSERT_TRUE(within(30, [&] { return !watcher.items().isEmpty(); })) << "the item never registered\n" << program->log();
    const TrayItem item{watcher.items().first().toStdString()};
    ASSERT_TRUE(within(30, [&] { return item.entry("Start \u201cWrite the brief").has_value(); })) << item.menu() << program->log();
    auto window = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";

    // Cancel leaves no session.
    ASSERT_TRUE(openSheet(item, *window, "Write the brief")) << program->log();
    const auto cancel = window->find(AtspiDriver::byRoleAndName("push button", "Cancel"), 10);
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(AtspiDriver::press(*cancel));
    // The sheet counts as closed once its Focus and start is gone.
    EXPECT_TRUE(within(10, [&] { return !window->find(AtspiDriver::byRoleAndName("push button", "Focus and start"), 0.5); }));
    // Cancel must leave no session row for this commitment.
    EXPECT_EQ(sessionsOf().size(), 0u) << sessionsOf().dump();

    // Start works again: "At least" filled, 45 picked, then Focus and start.
    const auto focusAndStart = openSheet(item, *window, "Write the brief");
    ASSERT_TRUE(focusAndStart) << program->log();
    // The line is found by a name starting with At least, since its name carries its text as well.
    const auto atLeast = window->find([](const AtspiDriver::Widget& w) { return w.name.rfind("At least", 0) == 0; }, 10);
    ASSERT_TRUE(atLeast) << program->log();
    // A plain click and keys are used, as this line offers no action to press.
    ASSERT_TRUE(clickAndType(*atLeast, "One page"));
    ASSERT_TRUE(within(10, [&] {
        const auto line = window->find([](const AtspiDriver::Widget& w) { return w.name.rfind("At least", 0) == 0; }, 0.5);
        return line && line->name.find("One page") != std::string::npos;
    })) << "the line took the text";
    const auto fortyFive = window->find(AtspiDriver::byRoleAndName("push button", "45"), 10);
    ASSERT_TRUE(fortyFive);
    // Picks 45 minutes, checked below as plannedMinutes.
    ASSERT_TRUE(AtspiDriver::press(*fortyFive));
    const auto press = window->find(AtspiDriver::byRoleAndName("push button", "Focus and start"), 10);
    ASSERT_TRUE(press);
    ASSERT_TRUE(AtspiDriver::press(*press));

    EXPECT_TRUE(within(30, [&] { return !shownOfClass("ExampleNotes").empty() && !shownOfClass("Slack").empty(); })) << program->log();
    ASSERT_TRUE(within(30, [&] { return sessionsOf().size() == 1; })) << program->log();
    Json data = sessionsOf()[0]["data"];
    // The data column may arrive as a JSON string; it is parsed without exceptions, so bad text
    // becomes a discarded value and the contains check fails with its dump.
    if (data.is_string()) data = Json::parse(data.get<std::string>(), nullptr, false);
    ASSERT_TRUE(data.contains("preparation")) << data.dump();
    const Json& preparation = data["preparation"];
    EXPECT_EQ(preparation.value("workspaceMode", ""), "focus");
    EXPECT_EQ(preparation.value("plannedMinutes", 0), 45);
    EXPECT_EQ(preparation.value("minimumProgressAtStart", ""), "One page");
    // The workspace at start lists the two expected apps in the commitment's order.
    EXPECT_EQ(preparation["semanticWorkspaceAtStart"]["apps"], (Json{"Notes", "Slack"})) << preparation.dump();
    EXPECT_EQ(program->terminate(10), 0) << program->log();
}

TEST_F(WorkspaceEndToEndTest, AFinishWithTheWindowHiddenClosesOutOnACardAndThePutBackTakesTheSameCard)
{
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    TestWindow music("spotify", "Spotify", "Liked songs");
    ASSERT_TRUE(music.ok());
    ASSERT_TRUE(within(30, [&] { return !shownOfClass("Spotify").empty(); }));
    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");

    auto program = launch();
    ASSERT_TRUE(within(30, [&] { return !watcher.items().isEmpty(); })) << program->log();
    const TrayItem item{watcher.items().first().toStdString()};
    const std::string start = "Start \u201cShip the report";
    ASSERT_TRUE(within(30, [&] { return item.entry(start).has_value(); })) << item.menu() << program->log();
    auto sheetWindow = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(sheetWindow) << "the program is not on the accessibility bus";
    const auto focusAndStart = openSheet(item, *sheetWindow, "Ship the report");
    ASSERT_TRUE(focusAndStart) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*focusAndStart));
    ASSERT_TRUE(within(60, [&] { return program->logged("[wait] shown preparing"); })) << program->log();
    ASSERT_TRUE(within(30, [&] { return iconic(music.window()); })) << program->log();
    ASSERT_TRUE(within(30, [&] { return program->logged("[wait] hidden after"); })) << program->log();

    // The main window goes away (File > Close), then the tray's Finish.
    const std::string pid = std::to_string(program->pid());
    // Activates the first visible window of the program and sends Ctrl+W. xargs -r does nothing
    // when no window is found, and the result goes unchecked because the next waits show whether
    // the window went.
    run({"sh", "-c", "xdotool search --onlyvisible --pid " + pid + " | head -1 | xargs -r -I{} xdotool windowactivate --sync {} key --clearmodifiers ctrl+w"});
    ASSERT_TRUE(within(30, [&] { return item.entry("Finish\u2026").has_value(); })) << item.menu() << program->log();
    // Clicks Finish… until the program logs where the finish landed; with the main window gone,
    // that place must be floating.
    ASSERT_TRUE(item.clickUntil("Finish\u2026", [&] { return program->logged("[finish] place="); }, 30)) << program->log();
    EXPECT_TRUE(program->logged("[finish] place=floating")) << program->log();
    ASSERT_TRUE(within(10, [&] { return program->logged("[card] Close Out shown at"); })) << program->log();

    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";
    // Matched by name only, whatever its role.
    const auto little = app->find([](const AtspiDriver::Widget& w) { return w.name == "A little"; }, 30);
    ASSERT_TRUE(little) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*little));
    const auto close = app->find(AtspiDriver::byRoleAndName("push button", "Close"), 30);
    ASSERT_TRUE(close) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*close));

    // The put-back prompt stands on the same card host; putting it back shows Spotify again.
    ASSERT_TRUE(within(30, [&] { return program->logged("[card] Put your Mac back? shown at"); })) << program->log();
    const std::string log = program->log();
    std::size_t closings = 0;
    // Counts each occurrence by searching again from one past the last hit; the same line twice
    // would give 2 and fail, so Close Out must close with a notice exactly once.
    for (auto at = log.find("Close Out closed (notify=1)"); at != std::string::npos; at = log.find("Close Out closed (notify=1)", at + 1)) ++closings;
    EXPECT_EQ(closings, 1u) << log;
    const auto putBack = app->find(AtspiDriver::byRoleAndName("push button", "Put it back"), 30);
    ASSERT_TRUE(putBack) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*putBack));
    EXPECT_TRUE(within(30, [&] { return !iconic(music.window()); })) << program->log();
    EXPECT_EQ(program->terminate(10), 0) << program->log();
}

TEST_F(WorkspaceEndToEndTest, ThePlatesDetailsListTheHiddenAppAndTheirRestoreShowsItAgain)
{
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    TestWindow music("spotify", "Spotify", "Liked songs");
    ASSERT_TRUE(music.ok());
    ASSERT_TRUE(within(30, [&] { return !shownOfClass("Spotify").empty(); }));
    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");

    auto program = launch();
    ASSERT_TRUE(within(30, [&] { return !watcher.items().isEmpty(); })) << program->log();
    const TrayItem item{watcher.items().first().toStdString()};
    ASSERT_TRUE(within(30, [&] { return item.entry("Start \u201cShip the report").has_value(); })) << item.menu() << program->log();
    auto sheetWindow = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(sheetWindow) << "the program is not on the accessibility bus";
    const auto focusAndStart = openSheet(item, *sheetWindow, "Ship the report");
    ASSERT_TRUE(focusAndStart) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*focusAndStart));
    ASSERT_TRUE(within(30, [&] { return iconic(music.window()); })) << program->log();
    ASSERT_TRUE(within(30, [&] { return program->logged("[wait] hidden after"); })) << program->log();

    // The plate's details hold the workspace inspector, listing Spotify as
    // hidden; its restore shows Spotify's window again.
    const auto details = sheetWindow->find(AtspiDriver::byRoleAndName("push button", "Session details"), 30);
    ASSERT_TRUE(details) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*details));
    // The inspector's line names what preparing did first; opened, it lists the hidden app.
    const auto inspector = sheetWindow->find([](const AtspiDriver::Widget& w) {
        // The inspector's header button, whose name starts with Opened: and whose description says
        // it is collapsed; pressing it opens its list.
        return w.role == "push button" && w.name.rfind("Opened: ", 0) == 0 && w.description == "Collapsed";
    }, 30);
    ASSERT_TRUE(inspector) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*inspector));
    // The opened list names the third app as hidden.
    EXPECT_TRUE(sheetWindow->find(AtspiDriver::byRoleAndName("label", "Hidden: Spotify"), 30)) << program->log();
    const auto restore = sheetWindow->find(AtspiDriver::byRoleAndName("push button", "Show the hidden apps again"), 30);
    ASSERT_TRUE(restore) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*restore));
    // Restoring clears the iconic state of the third window.
    EXPECT_TRUE(within(30, [&] { return !iconic(music.window()); })) << program->log();

    EXPECT_EQ(program->terminate(10), 0) << program->log();
}
