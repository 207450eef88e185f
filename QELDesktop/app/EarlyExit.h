#pragma once

#include "app/LaunchArguments.h"

#include <optional>
#include <string>

// What the program settles before the toolkit starts: --help and --version
// answer without a display, and without a working X display the program
// says so in one sentence instead of letting the toolkit abort.
struct EarlyExit {
    std::string message;
    bool toStandardError = false;
    int status = 0;

    // Nothing when the program should go on and start.
    static std::optional<EarlyExit> check(const LaunchArguments& arguments);
};
