#pragma once

#include "records/WorkspaceMode.h"

#include <optional>
#include <string>
#include <vector>

// The outcome of one workspace preparation, by display name.
struct WorkspacePrepareResult {
    std::vector<std::string> opened;
    std::vector<std::string> failed;
    std::vector<std::string> unavailable; // needed a choice, a destination, or cannot open
    std::vector<std::string> hidden;
    int minimizedWindows = 0;
    std::vector<std::string> alreadyOpen;
    std::vector<std::string> skipped; // removed from this work
    std::optional<WorkspaceMode> degradedTo;
    std::optional<std::string> degradedReason; // one sentence for the user

    bool operator==(const WorkspacePrepareResult&) const = default;
};
