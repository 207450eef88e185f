#pragma once

#include "workspace/model/WorkspaceMemberState.h"
#include "workspace/model/WorkspaceResourceState.h"

// The launch engine's member rules answered by the resolver: typed words
// matched against the catalogue, readiness under the artifact intent of the
// member's name. Stateless; safe from any thread.
class WorkspaceResolverRules final : public WorkspaceMemberRules {
public:
    std::vector<WorkspaceLaunchResource> resolve(const std::vector<std::string>& apps, const std::vector<std::string>& sites,
        const std::vector<CatalogApp>& catalog, const std::vector<WorkspaceLaunchResource>& existing, WallTime now) const override;
    WorkspaceMemberState readiness(const WorkspaceLaunchResource& resource, const std::vector<CatalogApp>& catalog,
        const std::optional<std::string>& firstAction, const std::string& definitionOfDone,
        const std::optional<std::string>& destination) const override;
    std::string fold(std::string_view name) const override;

    // What the launch engine reads of a row the start sheet judged.
    static WorkspaceMemberState member(const WorkspaceResourceState& state);
    static std::vector<WorkspaceMemberState> members(const std::vector<WorkspaceResourceState>& states);
    // And back, for the parts that judge rows the resolver's way.
    static WorkspaceResourceState resourceState(const WorkspaceMemberState& state);
};
