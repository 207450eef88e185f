/*
 * Holds one count per readiness value. `of` fills the counts from row states, and `fixable` leaves
 * ready, browser and removed rows out of its sum.
 */
#pragma once

#include "workspace/model/WorkspaceResourceState.h"

#include <vector>

// How many rows are in each readiness.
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
