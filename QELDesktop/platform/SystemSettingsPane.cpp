/*
 * Maps each known anchor to one of the hooks, and open does nothing unless opens agrees. A missing
 * hook or an uninstalled settings program therefore makes that anchor do nothing.
 */
#include "platform/SystemSettingsPane.h"

std::optional<std::vector<std::string>> SystemSettingsPane::notificationsCommand(const std::function<bool(const std::string&)>& installed)
{
    // Without a way to ask what is installed, no command is offered.
    if (!installed) return std::nullopt;
    if (installed("gnome-control-center")) return std::vector<std::string>{"gnome-control-center", "notifications"};
    if (installed("systemsettings")) return std::vector<std::string>{"systemsettings", "kcm_notifications"};
    return std::nullopt;
}

bool SystemSettingsPane::opens(std::string_view anchor) const
{
    if (anchor == kAccessibility) return static_cast<bool>(hooks_.accessibility);
    if (anchor == kAutomation) return static_cast<bool>(hooks_.automation);
    if (anchor == kNotifications) return hooks_.run && notificationsCommand(hooks_.installed).has_value();
    return false; // calendars and anything else: nothing here opens them
}

void SystemSettingsPane::open(std::string_view anchor) const
{
    if (!opens(anchor)) return;
    if (anchor == kAccessibility) hooks_.accessibility();
    else if (anchor == kAutomation) hooks_.automation();
    else if (anchor == kNotifications) hooks_.run(*notificationsCommand(hooks_.installed));
}
