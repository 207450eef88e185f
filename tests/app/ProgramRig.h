#pragma once

// The program spawned as a user runs it, against the local backend, on the
// test session's display, bus and keyring: helpers shared by the
// end-to-end suites.
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "TempFolder.h"
#include "TestWindow.h"
#include "platform/AtomicFile.h"
#include "platform/LiveClock.h"
#include "store/LiveKeychain.h"
#include "store/SessionStore.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ProgramRig {

using SteadyClock = std::chrono::steady_clock;

// Safety limits, in seconds, for things the program does on its own time. A
// sanitized build on a loaded machine takes seconds just to start or exit,
// so these are generous; a passing wait returns as soon as it sees the event.
constexpr double kEventLimit = 45;
constexpr double kExitLimit = 30;

// Waits in real time while the test's event loop (and so its client of the
// local backend) keeps running.
inline void pause(double seconds)
{
    const auto until = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (SteadyClock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline bool within(double seconds, const std::function<bool()>& done)
{
    const auto until = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (SteadyClock::now() < until) {
        if (done()) return true;
        pause(0.1);
    }
    return done();
}

// Runs a command of the test session (xdotool, dbus-send) and waits for it.
inline bool run(const std::vector<std::string>& command) { return TestWindow::run(command); }

// A command's standard output (empty when it failed to start).
inline std::string output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}

inline int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The quoted text after the first `marker` in dbus-send's printout.
inline std::string quotedAfter(const std::string& printout, const std::string& marker)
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
    std::string menuPath() const { return quotedAfter(property("Menu"), "object path"); }
    std::string menu() const
    {
        const std::string path = menuPath();
        if (path.empty()) return "";
        return output("dbus-send --session --print-reply --dest=" + service + " " + path +
                      " com.canonical.dbusmenu.GetLayout int32:0 int32:-1 array:string:label 2>&1");
    }
    // The id of the entry whose label holds `label`, as the layout lists it.
    std::optional<int> entry(const std::string& label) const
    {
        const std::string layout = menu();
        const auto at = layout.find(label);
        if (at == std::string::npos) return std::nullopt;
        const auto id = layout.rfind("int32 ", at);
        if (id == std::string::npos) return std::nullopt;
        return std::atoi(layout.c_str() + id + 6);
    }
    // A click on the entry, as a panel sends it.
    bool click(int id) const
    {
        return run({"dbus-send", "--session", "--print-reply", "--dest=" + service, menuPath(), "com.canonical.dbusmenu.Event", "int32:" + std::to_string(id),
            "string:clicked", "variant:int32:0", "uint32:0"});
    }
    // Clicks the entry holding `label` until `done`: the menu is made afresh
    // whenever the status changes, so an id just read may already be gone.
    bool clickUntil(const std::string& label, const std::function<bool()>& done, double seconds) const
    {
        return within(seconds, [&] {
            if (done()) return true;
            if (const auto id = entry(label); id && click(*id)) within(5, done);
            return done();
        });
    }
};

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
    ~Program() { kill(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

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
        ::kill(pid_, SIGTERM);
        return waitForExit(seconds);
    }
    // Ends it at once, as a crash or a forced quit would, and reaps it.
    void kill()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
};

// A home of its own on this desktop for the program, beside the local
// backend, with the keyring the program keeps its session in.
class ProgramHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs scripts/test-session";
        std::filesystem::create_directories(home / "data/applications");
    }
    void TearDown() override { store.clearSession(); }

    std::vector<std::string> environment() const
    {
        auto out = std::vector<std::string>{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home / "data").string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(), "QT_QPA_PLATFORM=xcb", "ZELKOR_BACKEND_URL=" + server.url(),
            "ZELKOR_PUBLISHABLE_KEY=" + server.publishableKey()};
        out.insert(out.end(), extraEnvironment.begin(), extraEnvironment.end());
        return out;
    }
    std::unique_ptr<Program> launch(const std::string& logName = "zelkor.log", std::vector<std::string> arguments = {})
    {
        auto program = std::make_unique<Program>(environment(), home / logName, std::move(arguments));
        EXPECT_TRUE(program->started());
        EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("main window shown"); })) << program->log();
        return program;
    }

    TempFolder home;
    DevServerHarness server;
    DevServerClient client{server};
    LiveClock clock;
    LiveKeychain keychain;
    SessionStore store{"auth-session", home / "data/QELDesktop", keychain, clock};
    std::vector<std::string> extraEnvironment; // set before launch()
};

// Nobody signed in on this desktop: the program opens on its onboarding.
class SignedOutHome : public ProgramHome {};

// One user of the local backend, signed in on this desktop: the session
// saved in the keyring as the program keeps it, its access token 100 s
// from expiry, so the program refreshes it at launch.
class SignedInHome : public ProgramHome {
protected:
    void SetUp() override
    {
        ProgramHome::SetUp();
        if (IsSkipped()) return;
        user = client.signIn("e2e@example.com");
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        ASSERT_TRUE(store.saveSession(AuthSession{user.accessToken, user.refreshToken, now + 100, user.id, user.email}));
    }
    Json rows(const std::string& pathAndQuery) { return DevServerClient::json(client.get(user, pathAndQuery)); }

    DevServerClient::User user;
};

} // namespace ProgramRig
