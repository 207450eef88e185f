#pragma once

#include <vector>

struct WorkspaceResourceState;

// How many rows are in each readiness. `of` counts the workspace's rows and
// lives with them, in workspace/model/WorkspaceReadinessCensus.cpp.
struct WorkspaceReadinessCensus {
    int ready = 0;
    int browser = 0;
    int needsChoice = 0;
    int unavailable = 0;
    int removed = 0;
    int needsDestination = 0;

    bool operator==(const WorkspaceReadinessCensus&) const = default;

    // needsChoice + unavailable + needsDestination.
    int fixable() const { return needsChoice + unavailable + needsDestination; }

    static WorkspaceReadinessCensus of(const std::vector<WorkspaceResourceState>& states);
};
