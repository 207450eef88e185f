#pragma once

#include "records/WorkspaceMode.h"
#include "records/WorkspaceReadinessCensus.h"

#include <optional>
#include <string>
#include <vector>

// What the start road reads of a commitment's workspace preflight: whether
// it is worth preparing, whether the session's finish line is set, the
// mode the commitment remembers, what it would open and how its resources
// stand. The workspace side builds it from its own preflight and keeps the
// rest of that preflight for its own steps.
struct StartPreflight {
    // Resources per readiness.
    using Census = WorkspaceReadinessCensus;

    std::string commitmentId;
    std::optional<WorkspaceMode> preferredMode;
    std::string definitionOfDone;
    std::string minimumProgress;
    bool worthPreparing = false;
    // Display names of the resources that can be opened, in order.
    std::vector<std::string> launchableNames;
    Census census;

    bool operator==(const StartPreflight&) const = default;

    bool canOpenSomething() const { return census.ready + census.browser > 0; }
    bool finishLineSet() const { return !definitionOfDone.empty() && !minimumProgress.empty(); }
};
