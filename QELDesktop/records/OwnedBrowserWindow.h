#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// A browser window the program opened for a workspace.
struct OwnedBrowserWindow {
    std::string browserBundleId;
    std::string windowId; // the browser's own id of the window
    WallTime openedAt;
    std::optional<std::int64_t> openedTabCount;
    std::optional<std::vector<std::string>> openedHosts; // host keys

    bool operator==(const OwnedBrowserWindow&) const = default;

    // Whether the window still shows only what the program opened: the same
    // number of tabs, and every web tab on an opened host, a subdomain of
    // one or a parent domain of one. Tabs that are not web pages are
    // skipped. Unknown current tabs count as changed, unless the opened
    // count was never recorded.
    static bool isUnchanged(const OwnedBrowserWindow& window,
        const std::optional<std::vector<std::string>>& currentURLs);
};

void to_json(nlohmann::json& json, const OwnedBrowserWindow& window);
void from_json(const nlohmann::json& json, OwnedBrowserWindow& window);
