#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A window owned by a child process, for tests that need another
// application on the virtual display. The window goes when this does.
class TestWindow {
public:
    TestWindow(const std::string& instance, const std::string& wmClass, const std::string& title, bool skipTaskbar = false);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool ok() const { return window_ != 0; }
    std::uint32_t window() const { return window_; }
    pid_t pid() const { return pid_; }

    void setTitle(const std::string& title);
    // Asks the window manager to activate it, and waits until it has.
    bool activate() const;

    // Runs a program with arguments (no shell) and waits for it; answers
    // whether it exited with 0.
    static bool run(const std::vector<std::string>& argv);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::uint32_t window_ = 0;
};

// Runs `poll` now and then until it answers true or `seconds` pass; for
// tests that wait on a real X server or bus.
bool waitFor(const std::function<bool()>& poll, double seconds = 5);
