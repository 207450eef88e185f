#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a window says about the program that owns it.
struct WindowClues {
    std::optional<std::string> gtkApplicationId; // _GTK_APPLICATION_ID
    std::optional<std::string> kdeDesktopFile;   // _KDE_NET_WM_DESKTOP_FILE
    std::optional<std::string> wmClassInstance;  // WM_CLASS, first string
    std::optional<std::string> wmClassClass;     // WM_CLASS, second string
};

// Names running programs as the catalogues do and reads what the system
// keeps about a process. Any thread; answers are cached per process.
class AppIdentity {
public:
    struct Identity {
        std::optional<std::string> bundleId; // absent: no desktop entry knows the program
        std::optional<std::string> name;     // the name a person would read
        bool operator==(const Identity&) const = default;
    };

    virtual ~AppIdentity() = default;

    virtual Identity identify(std::int32_t pid, const WindowClues& clues) const = 0;
    // When the process started; none once it has quit.
    virtual std::optional<WallTime> launchDate(std::int32_t pid) const = 0;
    // The process's arguments, the program first; none when unreadable.
    virtual std::optional<std::vector<std::string>> arguments(std::int32_t pid) const = 0;
};
