#pragma once

#include "platform/Clock.h"
#include "records/WorkspaceLaunchResource.h"

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// Members seen together at a session start before anybody named them; a
// shape that comes back is promoted into a named workspace. Every key is
// required; equality compares every field.
struct ProvisionalWorkspaceShape {
    std::int64_t version = 1;
    std::string id;
    std::vector<std::string> fingerprints;
    std::vector<WorkspaceLaunchResource> resources;
    std::map<std::string, std::string> destinations; // member id to cleaned URL
    WallTime firstSeenAt;
    WallTime lastSeenAt;
    std::int64_t seenCount = 1;

    bool operator==(const ProvisionalWorkspaceShape&) const = default;
};

void to_json(nlohmann::json& json, const ProvisionalWorkspaceShape& shape);
void from_json(const nlohmann::json& json, ProvisionalWorkspaceShape& shape);
