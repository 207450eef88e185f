/*
 * Builds a new named workspace from the coach's entry words, resolving each one through the
 * catalogue and dropping entries whose subject is unusable or already taken.
 */
#include "coach/CoachWorkspace.h"

#include "records/WorkspaceSubject.h"
#include "workspace/model/WorkspaceEntry.h"

#include <unordered_set>

NamedWorkspace CoachWorkspace::build(const std::optional<std::string>& name, const std::vector<std::string>& entries,
    const std::vector<CatalogApp>& catalog, WallTime now, const std::function<std::string()>& newId)
{
    NamedWorkspace workspace;
    workspace.id = newId();
    workspace.name = name.value_or("");
    workspace.createdAt = workspace.updatedAt = workspace.lastUsedAt = now;

    std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> seen;
    for (const auto& entry : entries) {
        if (!WorkspaceSubject::ofEntry(entry)) continue;
        // Once 24 resources are held, later entries are still visited but skipped, as are those
        // member cannot resolve; the first entry for a subject wins.
        if (workspace.resources.size() == kMaxResources) continue;
        auto resource = WorkspaceEntry::member(entry, catalog, now, newId);
        if (!resource || !seen.insert(resource->subject).second) continue;
        workspace.resources.push_back(std::move(*resource));
    }
    return workspace;
}
