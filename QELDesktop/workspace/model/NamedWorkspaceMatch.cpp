/*
 * Supplies the two uses of pick. Named workspaces rank ties by lastUsedAt and provisional shapes
 * by lastSeenAt. Both read fingerprints directly and subjects through subjectsOf.
 */
#include "workspace/model/NamedWorkspaceMatch.h"

namespace NamedWorkspaceMatch {

std::vector<WorkspaceSubject> subjectsOf(const std::vector<WorkspaceLaunchResource>& resources)
{
    std::vector<WorkspaceSubject> out;
    out.reserve(resources.size());
    // Order and repeats are kept; pick collapses repeats into a set.
    for (const auto& resource : resources) out.push_back(resource.subject);
    return out;
}

std::optional<NamedWorkspace> best(const std::string& fingerprint, const std::vector<WorkspaceSubject>& subjects,
    const std::vector<NamedWorkspace>& candidates)
{
    // The fingerprint accessor returns a reference into the candidate, which lives in the caller's
    // vector for the whole call.
    return pick<NamedWorkspace>(
        fingerprint, subjects, candidates, [](const NamedWorkspace& w) -> const auto& { return w.fingerprints; },
        [](const NamedWorkspace& w) { return subjectsOf(w.resources); },
        [](const NamedWorkspace& w) { return w.lastUsedAt; });
}

std::optional<ProvisionalWorkspaceShape> bestShape(const std::string& fingerprint,
    const std::vector<WorkspaceSubject>& subjects, const std::vector<ProvisionalWorkspaceShape>& candidates)
{
    return pick<ProvisionalWorkspaceShape>(
        fingerprint, subjects, candidates,
        [](const ProvisionalWorkspaceShape& s) -> const auto& { return s.fingerprints; },
        [](const ProvisionalWorkspaceShape& s) { return subjectsOf(s.resources); },
        [](const ProvisionalWorkspaceShape& s) { return s.lastSeenAt; });
}

} // namespace NamedWorkspaceMatch
