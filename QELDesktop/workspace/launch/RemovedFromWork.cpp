/*
 * Picks the rows marked removed whose subject is in `own`, and returns each such subject once, in
 * the order of its first such row; `taken` drops later repeats.
 */
#include "workspace/launch/RemovedFromWork.h"

namespace WorkspaceTruth {

std::vector<WorkspaceSubject> removedFromWork(const std::vector<WorkspaceResourceState>& states,
    const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>& own)
{
    std::vector<WorkspaceSubject> out;
    std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> taken;
    for (const auto& state : states) {
        const auto& subject = state.resource.subject;
        if (state.readiness != WorkspaceReadiness::removed || !own.contains(subject)) continue;
        if (taken.insert(subject).second) out.push_back(subject);
    }
    return out;
}

} // namespace WorkspaceTruth
