/*
 * Tallies workspace rows by readiness, with one count per readiness value.
 */
#include "records/WorkspaceReadinessCensus.h"

#include "workspace/model/WorkspaceResourceState.h"

WorkspaceReadinessCensus WorkspaceReadinessCensus::of(const std::vector<WorkspaceResourceState>& states)
{
    WorkspaceReadinessCensus census;
    // Each state adds one to exactly the field of its readiness, so the six counts sum to the
    // number of states. An empty list gives all zeros.
    for (const auto& state : states) {
        switch (state.readiness) {
        case WorkspaceReadiness::ready: ++census.ready; break;
        case WorkspaceReadiness::browser: ++census.browser; break;
        case WorkspaceReadiness::needsChoice: ++census.needsChoice; break;
        case WorkspaceReadiness::unavailable: ++census.unavailable; break;
        case WorkspaceReadiness::removed: ++census.removed; break;
        case WorkspaceReadiness::needsDestination: ++census.needsDestination; break;
        }
    }
    return census;
}
