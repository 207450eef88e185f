#pragma once

#include "workspace/model/NamedWorkspace.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Short labels for the saved workspaces, unique among unnamed ones, and the
// "workspaces" value a coach turn carries. No state.
namespace AssistantWorkspaces {

// The trimmed resource names in stored order, each once (ignoring case),
// at most `limit`.
std::vector<std::string> names(const NamedWorkspace& workspace, std::size_t limit);
// One label per workspace, in input order.
std::vector<std::string> uniqueNames(const std::vector<NamedWorkspace>& workspaces);
// Workspace id to label, over the list as given.
std::map<std::string, std::string> labels(const std::vector<NamedWorkspace>& workspaces);
// Workspaces with a resource, most recently used first, the first `limit`,
// each {"id", "name", "places"}; nothing when none qualifies.
std::optional<nlohmann::json> payload(const std::vector<NamedWorkspace>& workspaces, std::size_t limit);

} // namespace AssistantWorkspaces
