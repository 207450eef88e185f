#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "StoredActivityQueue.h"
#include "TempFolder.h"
#include "TestStatusNotifierWatcher.h"
#include "TestWindow.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/LiveClock.h"
#include "store/LiveKeychain.h"
#include "store/SessionStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Safety limits, in seconds, for things the program does on its own time. A
// sanitized build on a loaded machine takes seconds just to start or exit,
// so these are generous; a passing wait returns as soon as it sees the event.
constexpr double kEventLimit = 45;
constexpr double kExitLimit = 30;

// Waits in real time while the test's event loop (and so its client of the
// local backend) keeps running.
void pause(double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool within(double seconds, const std::function<bool()>& done)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (done()) return true;
        pause(0.1);
    }
    return done();
}

// The program as a user starts it, in a home of its own, with its log in a
// file. Killed if still running when the test ends.
class Program {
public:
    Program(const std::vector<std::string>& environment, std::filesystem::path log, std::vector<std::string> arguments = {}) : log_(std::move(log))
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        for (const auto& setting : environment) {
            const auto key = setting.substr(0, setting.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
            env.push_back(setting);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = ZELKOR_PROGRAM;
        std::vector<char*> argv{program.data()};
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    std::string log() const { return AtomicFile::read(log_).value_or(""); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

    // Its exit status, once it ended within `seconds`.
    std::optional<int> waitForExit(double seconds)
    {
        std::optional<int> status;
        within(seconds, [&] {
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
            pid_ = -1;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        });
        return status;
    }
    std::optional<int> terminate(double seconds)
    {
        kill(pid_, SIGTERM);
        return waitForExit(seconds);
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
};

// One user of the local backend, signed in on this desktop: the session
// saved in the keyring as the program keeps it, its access token 100 s
// from expiry, so the program refreshes it at launch.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs scripts/test-session";
        // The entries the test windows are named by, as the desktop would have them.
        std::filesystem::create_directories(home / "data/applications");
        ASSERT_TRUE(AtomicFile::write(home / "data/applications/slack.desktop", "[Desktop Entry]\nType=Application\nName=Slack\nStartupWMClass=Slack\nExec=slack\n"));
        ASSERT_TRUE(AtomicFile::write(home / "data/applications/org.example.Notes.desktop",
            "[Desktop Entry]\nType=Application\nName=Notes\nStartupWMClass=ExampleNotes\nExec=notes\n"));
        user = client.signIn("e2e@example.com");
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        ASSERT_TRUE(store.saveSession(AuthSession{user.accessToken, user.refreshToken, now + 100, user.id, user.email}));
    }
    void TearDown() override { store.clearSession(); }

    std::vector<std::string> environment() const
    {
        return {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "QT_QPA_PLATFORM=xcb", "ZELKOR_BACKEND_URL=" + server.url(), "ZELKOR_PUBLISHABLE_KEY=" + server.publishableKey()};
    }
    std::unique_ptr<Program> launch(const std::string& logName = "zelkor.log", std::vector<std::string> arguments = {})
    {
        auto program = std::make_unique<Program>(environment(), home / logName, std::move(arguments));
        EXPECT_TRUE(program->started());
        EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("main window shown"); })) << program->log();
        return program;
    }
    Json rows(const std::string& pathAndQuery) { return DevServerClient::json(client.get(user, pathAndQuery)); }

    TempFolder home;
    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
    LiveClock clock;
    LiveKeychain keychain;
    SessionStore store{"auth-session", home / "data/QELDesktop", keychain, clock};
};

} // namespace

TEST_F(EndToEndTest, ASessionStartedOnThePhoneIsSensedUploadedAndSignedOffAtQuit)
{
    auto program = launch();
    TestWindow notes("notes", "ExampleNotes", "Shopping list");
    TestWindow chat("slack", "Slack", "general - Team");
    ASSERT_TRUE(notes.ok() && chat.ok());

    const std::string commitment = client.seedCommitment(user, Json{{"outcome", "Ship the report"}})["id"];
    const auto started = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}}));
    const std::string sessionId = started["sessionId"];
    EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("[status] live session " + sessionId); })) << program->log();

    ASSERT_TRUE(notes.activate());
    pause(21);
    ASSERT_TRUE(chat.activate());
    pause(21);
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();

    const Json events = rows("/rest/v1/activity_events?select=app_bundle,session_id&order=started_at.asc");
    std::map<std::string, std::string> sessionOf;
    for (const auto& row : events)
        if (row["app_bundle"].is_string()) sessionOf[row["app_bundle"]] = row["session_id"].is_string() ? row["session_id"].get<std::string>() : "";
    EXPECT_EQ(sessionOf["org.example.Notes"], sessionId) << events.dump();
    EXPECT_EQ(sessionOf["com.tinyspeck.slackmacgap"], sessionId) << events.dump();

    const Json presence = rows("/rest/v1/device_presence?select=online_at,left_at&device=eq.mac");
    ASSERT_EQ(presence.size(), 1u) << presence.dump();
    EXPECT_FALSE(presence[0]["online_at"].is_null());
    EXPECT_FALSE(presence[0]["left_at"].is_null()) << "signed off at quit";

    const auto saved = store.loadSessionState();
    ASSERT_EQ(saved.kind, SessionStore::SessionLoad::Kind::signedIn);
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
    server.stop();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
    const auto queued = storedActivityIds(home / "data/QELDesktop");
    ASSERT_GE(queued.size(), 1u) << "the unconfirmed row stays queued";
    const std::string extId = queued[0];

    server.start();
    auto again = launch("again.log");
    EXPECT_TRUE(within(kEventLimit, [&] { return rows("/rest/v1/activity_events?select=ext_id&ext_id=eq." + extId).size() == 1; }));
    EXPECT_EQ(again->terminate(kExitLimit), 0) << again->log();
    EXPECT_EQ(rows("/rest/v1/activity_events?select=ext_id&ext_id=eq." + extId).size(), 1u) << "uploaded once";
}

TEST_F(EndToEndTest, ASecondLaunchActivatesTheFirstAndLeaves)
{
    auto first = launch();
    Program second(environment(), home / "second.log");
    EXPECT_EQ(second.waitForExit(kExitLimit), 0) << second.log();
    EXPECT_TRUE(second.logged("activated the running copy")) << second.log();
    EXPECT_EQ(first->terminate(kExitLimit), 0) << first->log();
}

namespace {

// Runs a command of the test session (xdotool) and waits for it.
bool run(std::vector<std::string> command)
{
    std::vector<char*> argv;
    for (auto& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

TEST_F(EndToEndTest, TwoControlTapsSummonAndTheUpdateRowNamesTheBackendsVersion)
{
    auto program = launch("zelkor.log", {"--pretend-version", "0.0.1"});
    EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("update: latest.json offers " ZELKOR_VERSION); })) << program->log();
    pause(1); // the key reader has started
    ASSERT_TRUE(run({"xdotool", "key", "ctrl", "a", "ctrl"}));
    pause(1);
    EXPECT_EQ(count(program->log(), "[zelkor] summoned"), 0) << program->log();
    ASSERT_TRUE(run({"xdotool", "key", "--delay", "600", "ctrl", "ctrl"}));
    ASSERT_TRUE(run({"xdotool", "key", "ctrl", "ctrl"}));
    EXPECT_TRUE(within(kEventLimit, [&] { return count(program->log(), "[zelkor] summoned") == 1; })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

namespace {

// A command's standard output (empty when it failed to start).
std::string output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}

// The quoted text after the first `marker` in dbus-send's printout.
std::string quotedAfter(const std::string& printout, const std::string& marker)
{
    const auto at = printout.find(marker);
    if (at == std::string::npos) return "";
    const auto open = printout.find('"', at + marker.size());
    const auto close = open == std::string::npos ? open : printout.find('"', open + 1);
    return close == std::string::npos ? "" : printout.substr(open + 1, close - open - 1);
}

// A tray item as a desktop panel reads it over D-Bus.
struct TrayItem {
    std::string service;

    std::string property(const std::string& name) const
    {
        return output("dbus-send --session --print-reply --dest=" + service +
                      " /StatusNotifierItem org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:" + name + " 2>&1");
    }
    std::string menu() const
    {
        const std::string path = quotedAfter(property("Menu"), "object path");
        if (path.empty()) return "";
        return output("dbus-send --session --print-reply --dest=" + service + " " + path +
                      " com.canonical.dbusmenu.GetLayout int32:0 int32:-1 array:string:label 2>&1");
    }
};

} // namespace

TEST_F(EndToEndTest, TheTrayItemsToolTipAndMenuFollowASessionStartedOnThePhoneWithItsClock)
{
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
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
    EXPECT_TRUE(within(kEventLimit, [&] {
        later = item.property("ToolTip");
        return later.find("Zelkor: session active") != std::string::npos && later != tip;
    })) << "the clock ticks: " << later;
    const std::string menu = item.menu();
    for (const char* line : {"\"RUNNING\"", "\"Ship the report\"", " so far\"", "\"Pause\"", "\"Quit Zelkor\""})
        EXPECT_NE(menu.find(line), std::string::npos) << line << " in " << menu;
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(EndToEndTest, WithoutATrayTheProgramOutlivesItsClosedWindowAndASecondLaunchShowsIt)
{
    auto first = launch();
    std::string windows;
    ASSERT_TRUE(within(kEventLimit, [&] {
        windows = output("xdotool search --onlyvisible --pid " + std::to_string(first->pid()) + " 2>/dev/null");
        return !windows.empty();
    }));
    const std::string window = windows.substr(0, windows.find('\n'));
    // The window manager's own close, as a user's click on the title bar's cross.
    ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", window, "key", "alt+F4"}));
    EXPECT_TRUE(within(kEventLimit, [&] { return output("xdotool search --onlyvisible --pid " + std::to_string(first->pid()) + " 2>/dev/null").empty(); }))
        << "the window closed";
    EXPECT_FALSE(first->waitForExit(2)) << "the program keeps running without its window\n" << first->log();

    Program second(environment(), home / "second.log");
    EXPECT_EQ(second.waitForExit(kExitLimit), 0) << second.log();
    EXPECT_TRUE(within(kEventLimit, [&] { return count(first->log(), "main window shown") == 2; })) << first->log();
    EXPECT_EQ(first->terminate(kExitLimit), 0) << first->log();
}
