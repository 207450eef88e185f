/*
 * Implements the launch engine's member rules by handing each question to WorkspaceResolver, and
 * converts between the resolver's judged row (WorkspaceResourceState) and the engine's narrower
 * member record (WorkspaceMemberState). resolve and fold forward unchanged. readiness first builds
 * an artifact intent from the member's name, first action and definition of done, then narrows the
 * resolver's answer through member(). member, members and resourceState are the two-way bridge
 * used by code that judges rows the resolver's way.
 */
#include "workspace/model/WorkspaceResolverRules.h"

#include "platform/Uuid.h"
#include "workspace/model/WorkspaceArtifact.h"
#include "workspace/model/WorkspaceResolver.h"

std::vector<WorkspaceLaunchResource> WorkspaceResolverRules::resolve(const std::vector<std::string>& apps, const std::vector<std::string>& sites,
    const std::vector<CatalogApp>& catalog, const std::vector<WorkspaceLaunchResource>& existing, WallTime now) const
{
    // Ids for members the resolver creates come from Uuid::random, passed in as a callable rather
    // than fixed here.
    return WorkspaceResolver::resolve(apps, sites, catalog, existing, now, [] { return Uuid::random(); });
}

WorkspaceMemberState WorkspaceResolverRules::readiness(const WorkspaceLaunchResource& resource, const std::vector<CatalogApp>& catalog,
    const std::optional<std::string>& firstAction, const std::string& definitionOfDone, const std::optional<std::string>& destination) const
{
    // Removed members are the coordinator's to leave out; nothing is removed here.
    const auto asked = WorkspaceArtifact::intent(resource.displayName, firstAction, definitionOfDone);
    // The full judged state is narrowed by member(), so its candidate list and intent never reach
    // the caller.
    return member(WorkspaceResolver::readiness(resource, catalog, {}, asked, destination));
}

std::string WorkspaceResolverRules::fold(std::string_view name) const { return WorkspaceResolver::fold(name); }

WorkspaceMemberState WorkspaceResolverRules::member(const WorkspaceResourceState& state)
{
    // The allowance keys are computed here from the state's launch address and subject, so the
    // member carries the keys as they stood when it was judged.
    return WorkspaceMemberState{state.resource, state.readiness, state.webHome, state.destination, state.allowanceKeys()};
}

std::vector<WorkspaceMemberState> WorkspaceResolverRules::members(const std::vector<WorkspaceResourceState>& states)
{
    std::vector<WorkspaceMemberState> out;
    out.reserve(states.size());
    for (const auto& state : states) out.push_back(member(state));
    return out;
}

WorkspaceResourceState WorkspaceResolverRules::resourceState(const WorkspaceMemberState& state)
{
    // The reverse trip leaves candidates empty and intent at its default, and allowance keys have
    // no field here, so member() then resourceState() does not restore them.
    WorkspaceResourceState out;
    out.resource = state.resource;
    out.readiness = state.readiness;
    out.webHome = state.webHome;
    out.destination = state.destination;
    return out;
}
