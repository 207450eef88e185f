#pragma once

#include "workspace/launch/BrowserWindows.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

class WorkspaceSystem;

// A Chromium-family browser's windows through the remote-debugging port the
// user enabled in the browser and named in the settings. The port is never
// opened by us: it is used only while one of the browser's own processes
// holds it, and only on 127.0.0.1. Each operation opens one short session
// (the browser's /json/version, then its web socket) on the calling thread,
// the workspace work queue, and closes it before returning; every wait is
// bounded. Replies are untrusted, capped and never logged. Windows are the
// browser's own window ids; a window's tabs are its page targets.
class LiveBrowserWindows final : public BrowserWindows {
public:
    using PortSource = std::function<std::optional<std::uint16_t>()>;
    // Whether a process of this browser listens on the port.
    using PortHolder = std::function<bool(const std::string& bundleId, std::uint16_t port)>;

    static constexpr std::size_t kMaxReply = 1 << 20;

    LiveBrowserWindows(PortSource port, PortHolder holder);

    // Looks the listening socket up in /proc and among the file descriptors
    // of the browser's window-owning processes.
    static PortHolder processHolder(WorkspaceSystem& system);

    bool reachable(const std::string& bundleId) override;
    std::optional<Opened> openWindow(const std::string& bundleId, const std::vector<std::string>& addresses) override;
    std::vector<std::string> windows(const std::string& bundleId) override;
    std::optional<State> state(const std::string& bundleId, const std::string& windowId) override;
    bool setState(const std::string& bundleId, const std::string& windowId, State state) override;
    std::optional<std::vector<std::string>> tabAddresses(const std::string& bundleId, const std::string& windowId) override;
    bool close(const std::string& bundleId, const std::string& windowId) override;

    class Session;

private:
    std::optional<std::uint16_t> usablePort(const std::string& bundleId);

    PortSource port_;
    PortHolder holder_;
};
