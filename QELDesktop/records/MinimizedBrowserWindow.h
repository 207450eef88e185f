#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// A browser window the program minimised, to be brought back on restore.
struct MinimizedBrowserWindow {
    std::string browserBundleId;
    // The browser's own id, or "ax:…" for a window reached through the
    // accessibility layer, found again by `axFrame` and `axPid`.
    std::string windowId;
    WallTime minimizedAt;
    bool wasFullScreen = false; // absent on disk reads as false
    std::optional<std::vector<double>> axFrame; // exactly x, y, width, height
    std::optional<std::int64_t> axPid;

    bool operator==(const MinimizedBrowserWindow&) const = default;

    bool isAccessibilityWindow() const { return windowId.starts_with("ax:"); }
};

// An `axFrame` that is not four numbers fails the record.
void to_json(nlohmann::json& json, const MinimizedBrowserWindow& window);
void from_json(const nlohmann::json& json, MinimizedBrowserWindow& window);
