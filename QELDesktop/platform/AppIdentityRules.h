#pragma once

#include "platform/AppIdentity.h"
#include "platform/DesktopEntries.h"

#include <optional>
#include <string>
#include <string_view>

// What /proc says about a process, as far as naming it goes.
struct ProcessClues {
    std::string cgroup;                       // /proc/PID/cgroup
    std::optional<std::string> flatpakInfo;   // /proc/PID/root/.flatpak-info
    std::optional<std::string> executable;    // /proc/PID/exe, resolved
    std::optional<std::string> command;       // /proc/PID/comm
};

// How a window and its process are named, first hit wins: the toolkit's
// application id; the Flatpak or Snap sandbox it runs in; WM_CLASS against
// the desktop entries; the systemd unit the desktop started it in; the
// executable against the entries. The unit comes after WM_CLASS because a
// program started from a terminal or an editor inherits that program's unit.
// Pure.
namespace AppIdentityRules {

// The application id in a systemd unit name of the process's cgroup
// ("app-gnome-ID-N.scope", "app-ID@N.service", "app-flatpak-ID-N.scope"),
// or a Snap's desktop id ("snap.NAME.APP-N.scope" gives "NAME_APP").
std::optional<std::string> cgroupAppId(std::string_view cgroup);

// The same, only for a sandbox (Flatpak or Snap), which its programs
// cannot leave.
std::optional<std::string> sandboxAppId(std::string_view cgroup);

// The application name in a Flatpak sandbox's .flatpak-info.
std::optional<std::string> flatpakAppId(std::string_view flatpakInfo);

// The desktop id of the program, none when nothing names it.
std::optional<std::string> desktopId(const WindowClues& window, const ProcessClues& process, const DesktopEntries& entries);

AppIdentity::Identity identify(const WindowClues& window, const ProcessClues& process, const DesktopEntries& entries);

} // namespace AppIdentityRules
