#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Opening the program at login, through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/com.halvek.qel.desktop.desktop). Only an
// installed copy registers itself: a copy run from a build folder would
// leave an entry pointing at a program that may not be there tomorrow.
// Main thread.
class LoginItem {
public:
    // `autostartFolder` is $XDG_CONFIG_HOME/autostart; `executable` the
    // running program; `installedBinDir` where the install rules put it.
    // Not available: registers nothing.
    LoginItem() = default;
    LoginItem(std::filesystem::path autostartFolder, std::filesystem::path executable, std::filesystem::path installedBinDir);

    // Decided once: where the running program lives does not change while it
    // runs, and the status asks every second.
    bool available() const;
    // Whether the entry exists.
    bool enabled() const;
    // Writes (atomically) or removes the entry; answers whether it is there
    // afterwards. A failure is logged, never shown.
    bool setEnabled(bool on);

    std::filesystem::path entryPath() const;
    // The entry's text for `executable`; nothing when the path cannot be
    // written in an Exec key (a control character).
    static std::optional<std::string> entryText(const std::filesystem::path& executable);
    // One argument of an Exec key, quoted and escaped by the desktop-entry
    // rules (quoting first, then the string escapes; "%" doubled).
    static std::string execArgument(const std::string& argument);

private:
    std::filesystem::path folder_;
    std::filesystem::path executable_;
    std::filesystem::path installedBinDir_;
    mutable std::optional<bool> available_;
};
