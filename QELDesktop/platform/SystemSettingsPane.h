#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a permission is switched on, by anchor. This desktop has no one
// settings application: each known anchor opens our own way to it, and an
// unknown anchor opens nothing. An anchor only picks from a fixed table; it
// never becomes part of a command. Main thread.
class SystemSettingsPane {
public:
    static constexpr std::string_view kAccessibility = "com.apple.preference.security?Privacy_Accessibility";
    static constexpr std::string_view kAutomation = "com.apple.preference.security?Privacy_Automation";
    static constexpr std::string_view kCalendars = "com.apple.preference.security?Privacy_Calendars";
    static constexpr std::string_view kNotifications = "com.apple.preference.notifications";

    struct Hooks {
        // Asks to switch the accessibility bus on.
        std::function<void()> accessibility;
        // Explains how browser tabs become readable.
        std::function<void()> automation;
        // Whether a program is installed, by name.
        std::function<bool(const std::string& program)> installed;
        // Starts a program with its arguments, without a shell.
        std::function<void(const std::vector<std::string>& argv)> run;
    };

    SystemSettingsPane() = default;
    explicit SystemSettingsPane(Hooks hooks) : hooks_(std::move(hooks)) {}

    // The desktop's notification settings: GNOME's, else KDE's; none when
    // neither is installed.
    static std::optional<std::vector<std::string>> notificationsCommand(const std::function<bool(const std::string&)>& installed);

    // Whether `open` would show anything for this anchor.
    bool opens(std::string_view anchor) const;
    void open(std::string_view anchor) const;

private:
    Hooks hooks_;
};
