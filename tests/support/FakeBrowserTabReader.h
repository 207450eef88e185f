#pragma once

#include "sensing/BrowserTabReader.h"

#include <map>
#include <vector>

// Tabs by browser identifier and by process, set by the test; every call is
// recorded so a test can tell which path was taken.
class FakeBrowserTabReader final : public BrowserTabReader {
public:
    std::optional<BrowserTab::Tab> activeByName(const std::string& bundleId) override
    {
        calls.push_back("name:" + bundleId);
        auto it = byName.find(bundleId);
        return it == byName.end() ? std::nullopt : std::optional(it->second);
    }
    bool closeActiveTabByName(const std::string& bundleId, const std::string& url) override
    {
        calls.push_back("close-name:" + bundleId);
        auto it = byName.find(bundleId);
        return it != byName.end() && it->second.url == url;
    }
    std::optional<BrowserTab::Tab> readActiveTab(std::int32_t pid) override
    {
        calls.push_back("pid:" + std::to_string(pid));
        auto it = byPid.find(pid);
        return it == byPid.end() ? std::nullopt : std::optional(it->second);
    }
    bool closeActiveTab(std::int32_t pid, const std::string& url) override
    {
        calls.push_back("close-pid:" + std::to_string(pid));
        auto it = byPid.find(pid);
        return it != byPid.end() && it->second.url == url;
    }

    std::map<std::string, BrowserTab::Tab> byName;
    std::map<std::int32_t, BrowserTab::Tab> byPid;
    std::vector<std::string> calls;
};
