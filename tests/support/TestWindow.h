#pragma once

#include "ChildProcess.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A window owned by a child process, for tests that need another
// application on the virtual display. The window goes when this does.
class TestWindow {
public:
    TestWindow(const std::string& instance, const std::string& wmClass, const std::string& title, bool skipTaskbar = false);

    // A top panel across `startX` to `endX` reserving `height` pixels at
    // the top of the root window.
    static TestWindow dockTop(int height, int startX, int endX);

    bool ok() const { return window_ != 0; }
    std::uint32_t window() const { return window_; }
    pid_t pid() const { return child_.pid(); }

    void setTitle(const std::string& title) { child_.writeLine("title " + title); }
    // Asks the window manager to activate it, and waits until it has.
    bool activate() const;

    // Runs a program with arguments (no shell) and waits for it; answers
    // whether it exited with 0.
    static bool run(const std::vector<std::string>& argv);

private:
    explicit TestWindow(const std::vector<std::string>& args);
    static std::vector<std::string> arguments(const std::string& instance, const std::string& wmClass, const std::string& title,
                                              bool skipTaskbar);

    ChildProcess child_;
    std::uint32_t window_ = 0;
};

// Runs `poll` now and then until it answers true or `seconds` pass; for
// tests that wait on a real X server or bus.
bool waitFor(const std::function<bool()>& poll, double seconds = 5);
