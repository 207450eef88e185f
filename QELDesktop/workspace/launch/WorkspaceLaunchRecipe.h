#pragma once

#include "platform/Clock.h"
#include "records/WorkspaceLaunchResource.h"
#include "records/WorkspaceMode.h"
#include "records/WorkspaceSubject.h"

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// What the program remembers of one commitment's workspace between
// sessions. Equality compares every field.
struct WorkspaceLaunchRecipe {
    std::int64_t version = 1;
    std::string commitmentId;
    std::string semanticFingerprint; // empty in a recipe made only to hold a destination or a removal
    std::optional<WorkspaceMode> preferredMode;
    std::optional<std::string> preferredBrowserBundleId;
    std::vector<WorkspaceLaunchResource> resources; // in the user's order
    std::map<std::string, std::string> destinations; // resource id to cleaned URL
    WallTime updatedAt;
    // None when nothing was ever recorded, which differs from an empty list.
    std::optional<std::vector<WorkspaceSubject>> removedFromWork;

    bool operator==(const WorkspaceLaunchRecipe&) const = default;

    // Version 1, the commitment, nothing remembered yet.
    static WorkspaceLaunchRecipe empty(std::string commitmentId, WallTime now);
};

void to_json(nlohmann::json& json, const WorkspaceLaunchRecipe& recipe);
void from_json(const nlohmann::json& json, WorkspaceLaunchRecipe& recipe);
