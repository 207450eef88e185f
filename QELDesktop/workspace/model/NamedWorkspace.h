#pragma once

#include "platform/Clock.h"
#include "records/WorkspaceLaunchResource.h"

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// A saved set of members, named by the user or the coach, or grown out of a
// repeated shape (then with an empty name until the user names it).
// Identified by `id`; equality compares every field.
struct NamedWorkspace {
    std::int64_t version = 1;
    std::string id;
    std::string name; // may be empty
    std::vector<WorkspaceLaunchResource> resources;
    std::map<std::string, std::string> destinations; // member id to cleaned URL
    std::optional<std::string> preferredBrowserBundleId;
    std::vector<std::string> fingerprints; // oldest first, no repeats, at most 12
    WallTime createdAt;
    WallTime updatedAt;
    WallTime lastUsedAt;
    std::int64_t useCount = 0;
    // Members seen in sessions but not learned yet, by tagged subject
    // ("app:…", "website:…"); an empty map is written as absent.
    std::optional<std::map<std::string, std::int64_t>> pendingMembers;

    bool operator==(const NamedWorkspace&) const = default;

    // The trimmed name; else "Your <first member> setup"; else "Your usual
    // setup".
    std::string displayName() const;
};

void to_json(nlohmann::json& json, const NamedWorkspace& workspace);
void from_json(const nlohmann::json& json, NamedWorkspace& workspace);
