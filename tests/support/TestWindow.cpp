#include "TestWindow.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<char*> argvOf(const std::vector<std::string>& args)
{
    std::vector<char*> out;
    for (const auto& a : args) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace

TestWindow::TestWindow(const std::string& instance, const std::string& wmClass, const std::string& title, bool skipTaskbar)
{
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {ZELKOR_TEST_WINDOW, instance, wmClass, title};
    if (skipTaskbar) args.push_back("skip-taskbar");
    auto argv = argvOf(args);
    const int spawned = posix_spawn(&pid_, ZELKOR_TEST_WINDOW, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    if (spawned != 0) {
        pid_ = -1;
        close(out[0]);
        return;
    }
    std::string line;
    pollfd fd{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&fd, 1, 5000) > 0) {
        char buffer[64];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (line.find('\n') != std::string::npos) window_ = static_cast<std::uint32_t>(std::stoul(line));
}

TestWindow::~TestWindow()
{
    if (input_ >= 0) close(input_);
    if (pid_ > 0) {
        int status = 0;
        if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 2)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
}

void TestWindow::setTitle(const std::string& title)
{
    const std::string line = "title " + title + "\n";
    [[maybe_unused]] const auto written = write(input_, line.data(), line.size());
}

bool TestWindow::activate() const { return run({"xdotool", "windowactivate", "--sync", std::to_string(window_)}); }

bool TestWindow::run(const std::vector<std::string>& args)
{
    pid_t child = -1;
    auto argv = argvOf(args);
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool waitFor(const std::function<bool()>& poll, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!poll()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
