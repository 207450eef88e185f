#include "workspace/launch/WorkspacePreflight.h"

#include <algorithm>

std::vector<WorkspaceMemberState> WorkspacePreflight::effectiveStates(const WorkspaceMemberRules& rules) const
{
    if (!states.empty()) return states;
    std::vector<WorkspaceMemberState> out;
    for (const auto& resource : resources) out.push_back(rules.readiness(resource, {}, std::nullopt, {}, std::nullopt));
    return out;
}

std::vector<WorkspaceMemberState> WorkspacePreflight::launchable(const WorkspaceMemberRules& rules) const
{
    auto out = effectiveStates(rules);
    std::erase_if(out, [](const WorkspaceMemberState& state) {
        return state.readiness != WorkspaceReadiness::ready && state.readiness != WorkspaceReadiness::browser;
    });
    return out;
}

bool WorkspacePreflight::worthPreparing(const WorkspaceMemberRules& rules) const
{
    return !launchable(rules).empty() || !definitionOfDone.empty() || !minimumProgress.empty() || firstAction.has_value();
}
