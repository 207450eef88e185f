#pragma once

#include "records/WorkspaceSubject.h"
#include "workspace/model/WorkspaceResourceState.h"

#include <unordered_set>
#include <vector>

// Beside the rest of what the workspace tells relevance judgement
// (`judgement/WorkspaceTruth.h`), the part that reads the workspace's rows.
// Pure; safe from any thread.
namespace WorkspaceTruth {

// The subjects of the rows marked removed that are among the commitment's
// own, once each, in order.
std::vector<WorkspaceSubject> removedFromWork(const std::vector<WorkspaceResourceState>& states,
    const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>& own);

} // namespace WorkspaceTruth
