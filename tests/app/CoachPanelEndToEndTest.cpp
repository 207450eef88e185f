/*
 * End-to-end tests of the coach card in the running program, driven by xdotool keystrokes and,
 * where a widget must be read or pressed, the accessibility bus, with results checked both on
 * screen and in the local backend's rows. The fixture's startOnThePhone seeds a commitment, starts
 * a session on it from the phone, waits for the program to log that live session and keeps the
 * commitment id for later reads. summon then sends the double-Control gesture and waits for a
 * visible window named Coach. Each test ends by terminating the program and expecting exit code 0.
 */
#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "TestWindow.h"

using namespace ProgramRig;

namespace {

// A command's output without its line end.
std::string coachLine(const std::string& command)
{
    // Trailing newlines and spaces are trimmed so that a command that printed nothing yields an
    // empty string, which cardWindow relies on to mean no window; for example "12345\n" becomes
    // "12345".
    auto out = output(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Signed in with a session started on the phone; the card is summoned with
// the gesture.
class CoachPanelEndToEndTest : public SignedInHome {
protected:
    // The anchored pattern matches only a window named exactly Coach, not one whose name merely
    // contains it; an empty result means no such window is mapped.
    std::string cardWindow() { return coachLine("xdotool search --onlyvisible --name '^Coach$' 2>/dev/null | head -1"); }
    // Compared against "Coach" to show that the card, not another window, holds the keyboard.
    std::string activeName() { return coachLine("xdotool getactivewindow getwindowname 2>/dev/null"); }

    // Set by startOnThePhone; the first test reads this commitment's plannedMinutes through it
    // after the length change and again after Undo.
    std::string commitment;

    std::string startOnThePhone(Program& program)
    {
        // The seeded length of 30 is the value Undo must bring back; the first test expects 45
        // after the typed change and 30 after Undo.
        commitment = client.seedCommitment(user, Json{{"outcome", "Ship the report"}, {"plannedMinutes", 30}})["id"];
        const auto started = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}}));
        const std::string sessionId = started["sessionId"];
        // EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
        // that returns a value, so a missed log line is reported but the session id is still
        // returned.
        EXPECT_TRUE(within(kEventLimit, [&] { return program.logged("[status] live session " + sessionId); })) << program.log();
        return sessionId;
    }

    bool summon(Program& program)
    {
        pause(1); // the key reader has started
        // If xdotool itself fails there is nothing to wait for, so summon fails at once.
        if (!run({"xdotool", "key", "ctrl", "ctrl"})) return false;
        // Both a visible card within kEventLimit and the summon log line are required, which ties
        // the card to the gesture.
        return within(kEventLimit, [&] { return !cardWindow().empty(); }) && program.logged("[zelkor] summoned");
    }
};

} // namespace

TEST_F(CoachPanelEndToEndTest, TwoControlTapsSummonTheCardAndAPauseForACallPausesTheSession)
{
    // Switches on Qt's accessibility bridge so AtspiDriver can reach the card's widgets later in
    // this test.
    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    auto program = launch();
    const auto sessionId = startOnThePhone(*program);
    ASSERT_TRUE(summon(*program)) << program->log();
    // Exactly one summon line: the double tap must not summon the card twice.
    EXPECT_EQ(count(program->log(), "[zelkor] summoned"), 1) << program->log();
    // The card has the keyboard: typing lands in its composer.
    ASSERT_TRUE(within(kEventLimit, [&] { return activeName() == "Coach"; })) << activeName();
    // A pause alone is a session act with nothing to take back; the length
    // change beside it is carried out at once and offered with Undo.
    ASSERT_TRUE(run({"xdotool", "type", "--delay", "30", "pause for a call then length 1 45"}));
    // Return sends the typed text as one turn, which carries both the pause and the length change.
    ASSERT_TRUE(run({"xdotool", "key", "Return"}));
    EXPECT_TRUE(within(30, [&] {
        // The session row is polled through the REST interface for up to 30 seconds, so the pause
        // must reach the backend, not just the card.
        const auto rows = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state&id=eq." + sessionId));
        return rows.size() == 1 && rows[0]["state"] == "paused";
    })) << client.get(user, "/rest/v1/sessions?select=state&id=eq." + sessionId).body << program->log();
    // Yields 0 when the row is missing or has no plannedMinutes, so a lost row fails the
    // comparisons rather than throwing.
    const auto minutes = [&] {
        const auto rows = DevServerClient::json(client.get(user, "/rest/v1/commitments?select=data&id=eq." + commitment));
        return rows.size() == 1 ? rows[0]["data"].value("plannedMinutes", 0) : 0;
    };
    EXPECT_TRUE(within(30, [&] { return minutes() == 45; })) << program->log();

    // Waits up to 30 seconds for the program's process to appear on the accessibility bus.
    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";
    // The card shows the coach's whole reply (the local backend names its
    // rule), the result line and Undo.
    EXPECT_TRUE(app->find([](const AtspiDriver::Widget& w) { return w.name.rfind("Command rule", 0) == 0; }, 10)) << program->log();
    EXPECT_TRUE(app->find([](const AtspiDriver::Widget& w) { return w.name == "How long: 45 min."; }, 10)) << program->log();
    const auto undo = app->find(AtspiDriver::byRoleAndName("push button", "Undo"), 10);
    ASSERT_TRUE(undo) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*undo));
    EXPECT_TRUE(app->find([](const AtspiDriver::Widget& w) { return w.name == "Undone."; }, 10)) << program->log();
    // Read once without polling, so the restored 30 minutes must be in the backend by the time
    // "Undone." is shown.
    EXPECT_EQ(minutes(), 30);
    EXPECT_EQ(DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state&id=eq." + sessionId)).at(0)["state"], "paused")
        << "Undo takes back the change, not the pause";

    // Escape closes the card.
    ASSERT_TRUE(run({"xdotool", "key", "Escape"}));
    // The card must be gone within kEventLimit once Escape is sent while it has the keyboard.
    EXPECT_TRUE(within(kEventLimit, [&] { return cardWindow().empty(); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(CoachPanelEndToEndTest, EscapeInTheMainWindowLeavesTheCardUp)
{
    auto program = launch();
    std::string main;
    ASSERT_TRUE(within(kEventLimit, [&] {
        // Limiting the search to the program's pid and the exact title Today finds its main window
        // and not the card or another program's window.
        main = coachLine("xdotool search --onlyvisible --pid " + std::to_string(program->pid()) + " --name '^Today$' 2>/dev/null | head -1");
        return !main.empty();
    })) << program->log();
    ASSERT_TRUE(summon(*program)) << program->log();
    // --sync waits until the main window is active before Escape is sent, so the key reaches the
    // main window and not the card.
    ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", main, "key", "Escape"}));
    pause(1);
    // After a one-second settle the card must still be mapped.
    EXPECT_FALSE(cardWindow().empty()) << "the main window's Escape is its own";
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(CoachPanelEndToEndTest, ADriftCaughtShowsTheCardWithoutTakingTheKeyboardAndTheReturnShowsBackOnIt)
{
    // The StartupWMClass values match the classes of the two test windows made below, so each
    // window has a named application entry.
    ASSERT_TRUE(AtomicFile::write(home / "data/applications/org.example.Notes.desktop",
        "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=ExampleNotes\nExec=notes\n"));
    ASSERT_TRUE(AtomicFile::write(home / "data/applications/spotify.desktop",
        "[Desktop Entry]\nType=Application\nName=Spotify\nStartupWMClass=Spotify\nExec=spotify\n"));
    auto program = launch();
    TestWindow notes("notes", "ExampleNotes", "Report draft");
    TestWindow music("spotify", "Spotify", "Liked songs");
    ASSERT_TRUE(notes.ok() && music.ok());
    startOnThePhone(*program);
    ASSERT_TRUE(notes.activate());
    pause(15); // the session settles on the work
    ASSERT_TRUE(music.activate());
    // Nothing summons the card here; its appearance within 60 seconds of switching to the music
    // window is the sign that the drift was caught.
    ASSERT_TRUE(within(60, [&] { return !cardWindow().empty(); })) << program->log();
    const std::string active = coachLine("xdotool getactivewindow 2>/dev/null");
    // The card appears without taking focus: the active window is still the music window.
    EXPECT_EQ(active, std::to_string(music.window())) << "the card leaves the keyboard where it was";
    ASSERT_TRUE(run({"xdotool", "type", "--delay", "30", "still typing"}));
    pause(1);
    // The typed keys went to the music window, which still holds the keyboard.
    EXPECT_EQ(coachLine("xdotool getactivewindow 2>/dev/null"), std::to_string(music.window()));
    EXPECT_FALSE(cardWindow().empty()) << "typed keys do not reach the card";

    // Back to the work: the clock says so.
    ASSERT_TRUE(notes.activate());
    // Going back to the notes window must log the "Back on it" moment within 30 seconds.
    EXPECT_TRUE(within(30, [&] { return program->logged("[flip] moment Back on it"); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}
