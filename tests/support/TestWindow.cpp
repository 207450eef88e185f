/*
 * Starts the helper window program as a child and reads its first output line as the window id;
 * with no line, window_ stays 0 and ok() is false. run spawns a program by path search and waits
 * for it, and waitFor polls a condition against a deadline.
 */
#include "TestWindow.h"

#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

std::vector<std::string> TestWindow::arguments(const std::string& instance, const std::string& wmClass, const std::string& title,
                                               bool skipTaskbar)
{
    std::vector<std::string> args = {ZELKOR_TEST_WINDOW, instance, wmClass, title};
    if (skipTaskbar) args.push_back("skip-taskbar");
    return args;
}

TestWindow::TestWindow(const std::string& instance, const std::string& wmClass, const std::string& title, bool skipTaskbar)
    : TestWindow(arguments(instance, wmClass, title, skipTaskbar))
{
}

TestWindow::TestWindow(const std::vector<std::string>& args) : child_(args)
{
    // A line that is not a number makes std::stoul throw out of the constructor.
    if (const auto line = child_.readLine()) window_ = static_cast<std::uint32_t>(std::stoul(*line));
}

TestWindow TestWindow::dockTop(int height, int startX, int endX)
{
    return TestWindow({ZELKOR_TEST_WINDOW, "panel", "TestPanel", "Top panel", "dock-top", std::to_string(height), std::to_string(startX),
                       std::to_string(endX)});
}

bool TestWindow::activate() const { return run({"xdotool", "windowactivate", "--sync", std::to_string(window_)}); }

bool TestWindow::run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // A program that cannot be spawned answers false without waiting; a signal death or non-zero
    // exit also answers false.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool waitFor(const std::function<bool()>& poll, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The poll runs before any deadline check, so a condition already true returns at once even
    // with zero seconds; between polls it sleeps 5 ms.
    while (!poll()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
