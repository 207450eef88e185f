#pragma once

#include "platform/Clock.h"
#include "platform/RawValueTable.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

// An application the program hid, remembered so it can be shown again
// (and put back into full screen). Identified by `bundleId`.
struct HiddenApp {
    enum class Reason { workspace, enforcement };

    std::string bundleId;
    std::string displayName;
    Reason reason = Reason::workspace;
    WallTime hiddenAt;
    bool wasFullScreen = false; // absent on disk reads as false

    bool operator==(const HiddenApp&) const = default;
};

namespace HiddenAppReasons {

inline constexpr RawValueTable<HiddenApp::Reason, 2> kRaw{{{
    {HiddenApp::Reason::workspace, "workspace"},
    {HiddenApp::Reason::enforcement, "enforcement"},
}}};

} // namespace HiddenAppReasons

void to_json(nlohmann::json& json, const HiddenApp& app);
void from_json(const nlohmann::json& json, HiddenApp& app);
