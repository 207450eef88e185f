#pragma once

#include "platform/RunningApps.h"
#include "platform/UserDefaults.h"
#include "sensing/BrowserTabReader.h"

// Tabs of Chromium-family browsers through their remote-debugging endpoint
// on this machine, only when the user has switched one on and named its
// port in the settings. The active tab is the one titled as the browser's
// front window; a window whose title marks it private (or cannot tell) is
// never read. Nothing read is logged. Main thread; each request waits at
// most two seconds.
class LiveBrowserTabReader final : public BrowserTabReader {
public:
    // The user-default holding the endpoint's port (an integer).
    static constexpr const char* kPortKey = "ZelkorBrowserDebugPort";
    static constexpr Seconds kTimeout{2.0};

    LiveBrowserTabReader(const RunningApps& apps, const UserDefaults& defaults) : apps_(apps), defaults_(defaults) {}

    std::optional<BrowserTab::Tab> activeByName(const std::string& bundleId) override;
    bool closeActiveTabByName(const std::string& bundleId) override;
    std::optional<BrowserTab::Tab> readActiveTab(std::int32_t pid) override;
    bool closeActiveTab(std::int32_t pid) override;

private:
    struct Found;
    std::optional<Found> find(std::int32_t pid);
    std::optional<std::int32_t> processOf(const std::string& bundleId) const;

    const RunningApps& apps_;
    const UserDefaults& defaults_;
};
