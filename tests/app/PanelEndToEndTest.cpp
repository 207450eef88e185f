/*
 * Launches the real program signed in against the development server and reads its window over the
 * accessibility bus. The helpers play the phone's part by starting and ending sessions through the
 * server's brain actions. Tests wait with within() until a label, sidebar row, window title or log
 * line changes, and each ends by checking that the program exits with status 0. One test also puts
 * a script named xdg-open first on PATH to catch the page the program asks the desktop to open.
 */
#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "WireTime.h"

using namespace ProgramRig;

namespace {

// The program's main window read and driven over the accessibility bus.
class PanelEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        // Added before the base setup so every program launched from this fixture keeps its Qt
        // accessibility bridge on.
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedInHome::SetUp();
    }

    std::string startOnThePhone()
    {
        // Seeds a commitment and starts a session on it as the phone would, returning the new
        // session id.
        const std::string commitment = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the report"}})["id"];
        return DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}}))["sessionId"];
    }
    void endOnThePhone(const std::string& sessionId)
    {
        const std::int64_t now = WireTime::ms(std::chrono::system_clock::now());
        // A single end_session event, numbered seq 1 with an id derived from the session, stamped
        // in milliseconds since the epoch for both the envelope and the event.
        const auto response = client.brain(user, "apply_events",
            Json{{"sessionId", sessionId}, {"events", Json::array({Json{{"id", "end-" + sessionId}, {"seq", 1}, {"device", "phone"}, {"at", now},
                                                          {"event", {{"type", "end_session"}, {"at", now}}}}})}});
        // A failing assertion returns only from this helper; the calling test carries on.
        ASSERT_EQ(response.status, 200) << response.body;
    }
    // The sidebar's Today row as assistive tools read it: the title and its badge.
    static std::string todayRow(const AtspiDriver& window)
    {
        // rfind at position 0 is a prefix test, so the row matches whatever badge text follows
        // Today.
        const auto row = window.find([](const AtspiDriver::Widget& w) { return w.role == "list item" && w.name.rfind("Today", 0) == 0; }, 2);
        // A readable placeholder instead of an empty result, so a failure shows that the row was
        // missing.
        return row ? AtspiDriver::read(*row) : std::string("(no Today row)");
    }
    // The main window's title, which names the section shown.
    static std::string windowTitle(const AtspiDriver& window)
    {
        const auto frame = window.find([](const AtspiDriver::Widget& w) { return w.role == "frame"; }, 2);
        return frame ? frame->name : std::string("(no window)");
    }
    // The current text of the status label described as `role`.
    static std::string statusWords(const AtspiDriver& window, const std::string& role)
    {
        const auto label = window.find(AtspiDriver::byRoleAndDescription("label", role), 2);
        return label ? AtspiDriver::read(*label) : std::string("(no " + role + " label)");
    }
};

} // namespace

TEST_F(PanelEndToEndTest, ViewHistoryLoadsTheSeededRecord)
{
    // One phone session, started and ended before launch, is the single entry the history should
    // load.
    endOnThePhone(startOnThePhone());
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    // Qt names a menu bar's titles as menu items; some bridges as menus.
    const auto view = window->find([](const AtspiDriver::Widget& w) { return (w.role == "menu item" || w.role == "menu") && w.name == "View"; }, kEventLimit);
    ASSERT_TRUE(view) << program->log();
    AtspiDriver::press(*view);
    const auto history = window->find(AtspiDriver::byRoleAndName("menu item", "History"), 5);
    ASSERT_TRUE(history);
    ASSERT_TRUE(AtspiDriver::press(*history));
    // The history load is checked through the program's log line rather than through the window.
    EXPECT_TRUE(within(11, [&] { return program->logged("[panel] record loaded: 1 entries"); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(PanelEndToEndTest, TheTodayHeadingFollowsASessionThePhoneStartsAndEnds)
{
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    std::string title;
    EXPECT_TRUE(within(kEventLimit, [&] { return (title = statusWords(*window, "today title")).rfind("Good ", 0) == 0; })) << title;
    // The greeting varies, so it is captured here to check that the heading returns to exactly it
    // once the session ends.
    const std::string greeting = title;

    const std::string sessionId = startOnThePhone();
    EXPECT_TRUE(within(kEventLimit, [&] { return (title = statusWords(*window, "today title")) == "Stay with it."; })) << title << program->log();
    EXPECT_EQ(statusWords(*window, "today subtitle"), "The finish line is in view. Zelkor is protecting this session.");

    endOnThePhone(sessionId);
    EXPECT_TRUE(within(kEventLimit, [&] { return (title = statusWords(*window, "today title")) == greeting; })) << title << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(PanelEndToEndTest, TheDashboardsTodayBadgeTicksWhileThePhonesSessionRunsAndTheFooterSaysSo)
{
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    std::string row;
    // With no sessions yet, the row reads zero of three and the badge says READY.
    EXPECT_TRUE(within(kEventLimit, [&] { return (row = todayRow(*window)) == "Today, 0 of 3"; })) << row << program->log();
    EXPECT_EQ(statusWords(*window, "status badge"), "READY");

    startOnThePhone();
    std::string badge;
    EXPECT_TRUE(within(kEventLimit, [&] { return (badge = statusWords(*window, "status badge")) == "PROTECTED"; })) << badge << program->log();
    EXPECT_EQ(statusWords(*window, "status headline"), "Session in progress");
    // A colon in the row marks the badge now showing a time.
    EXPECT_TRUE(within(kEventLimit, [&] { return (row = todayRow(*window)).find(':') != std::string::npos; })) << row << program->log();
    const std::string first = row;
    // Within five seconds the text must change, which shows the time advances on its own.
    EXPECT_TRUE(within(5, [&] { return todayRow(*window) != first; })) << "the badge ticks: still " << first;
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(PanelEndToEndTest, CtrlNSelectsTodayAndTheUpdateRowOpensTheDownloadPage)
{
    // xdg-open is how the desktop opens a page: a stand-in notes what it was given.
    const auto bin = home / "bin";
    std::filesystem::create_directories(bin);
    const auto opened = home / "opened.txt";
    // The script appends each argument list it gets to opened.txt. It is made executable and its
    // folder is put first on PATH, so the program runs it.
    ASSERT_TRUE(AtomicFile::write(bin / "xdg-open", "#!/bin/sh\necho \"$@\" >> '" + opened.string() + "'\n"));
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    extraEnvironment.push_back("PATH=" + bin.string() + ":" + std::getenv("PATH"));
    // A low pretended version makes the program offer an update, which shows as an Update to
    // button.
    auto program = launch("zelkor.log", {"--pretend-version", "0.0.1"});
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";

    const auto update = window->find([](const AtspiDriver::Widget& w) { return w.role == "push button" && w.name.rfind("Update to ", 0) == 0; }, kEventLimit);
    ASSERT_TRUE(update) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*update));
    // Any http address written to the file shows that the update row asked the desktop to open a
    // page.
    EXPECT_TRUE(within(kEventLimit, [&] { return AtomicFile::read(opened).value_or("").find("http") != std::string::npos; })) << program->log();

    const auto history = window->find([](const AtspiDriver::Widget& w) { return w.role == "list item" && w.name == "History"; }, 5);
    ASSERT_TRUE(history);
    AtspiDriver::press(*history);
    // If pressing the list item did not switch sections, the window titled Today is focused and
    // Down is pressed twice to move the selection to History.
    if (windowTitle(*window) != "History") {
        // Some bridges give list items no action: the keyboard then.
        ASSERT_TRUE(run({"xdotool", "search", "--name", "^Today$", "windowactivate", "--sync"}));
        ASSERT_TRUE(run({"xdotool", "key", "Down", "Down"}));
    }
    std::string title;
    ASSERT_TRUE(within(10, [&] { return (title = windowTitle(*window)) == "History"; })) << title;
    // Ctrl+N is sent to the window found by its History title and must bring the title back to
    // Today.
    ASSERT_TRUE(run({"xdotool", "search", "--name", "^History$", "windowactivate", "--sync", "key", "ctrl+n"}));
    EXPECT_TRUE(within(10, [&] { return (title = windowTitle(*window)) == "Today"; })) << title << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(PanelEndToEndTest, ALaunchWithNoSavedSessionShowsTheSignIn)
{
    // With the saved session cleared, the program opens on onboarding and the sidebar's Today row
    // is absent.
    store.clearSession();
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    // The onboarding flow's first screen asks for the first line of work.
    EXPECT_TRUE(window->find(AtspiDriver::byRoleAndName("text", "What do you want to get done?"), kEventLimit)) << program->log();
    EXPECT_EQ(todayRow(*window), "(no Today row)");
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}
