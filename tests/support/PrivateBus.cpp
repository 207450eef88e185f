/*
 * Starts a dbus-daemon on a config written into the object's own temporary folder and takes the
 * bus address the daemon prints as its first output line.
 */
#include "PrivateBus.h"

#include <fstream>

namespace {

// The session bus's usual rules without its service folders.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::string writtenConfig(const TempFolder& folder)
{
    const auto path = folder / "bus.conf";
    std::ofstream(path) << kBusConfig;
    return "--config-file=" + path.string();
}

} // namespace

// folder_ is declared before daemon_, so it already exists when writtenConfig runs in daemon_'s
// initializer.
PrivateBus::PrivateBus() : daemon_({"dbus-daemon", writtenConfig(folder_), "--nofork", "--print-address=1"})
{
    if (auto line = daemon_.readLine()) address_ = *line;
}
