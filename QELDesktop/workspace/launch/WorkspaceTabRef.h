#pragma once

#include <optional>
#include <string>

// The browser tab in front as offered to the workspace pickers; made only
// by the delegate from the tab it reads, never stored.
struct WorkspaceTabRef {
    std::string host;
    std::string url;
    std::optional<std::string> browserBundleId;

    bool operator==(const WorkspaceTabRef&) const = default;
};
