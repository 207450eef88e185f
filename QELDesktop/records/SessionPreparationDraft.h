#pragma once

#include "platform/Clock.h"
#include "records/WorkspaceMode.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// The definition of a session as the start sheet settled it; it travels
// with the start request as the session's "preparation". Never stored.
struct SessionPreparationDraft {
    std::string definitionOfDone;
    std::string minimumProgress;
    std::optional<std::string> firstAction;
    std::optional<std::int64_t> plannedMinutes;
    std::vector<std::string> apps;  // display names of the application rows, in row order
    std::vector<std::string> sites; // display names of the site rows, in row order
    std::string fingerprint;        // may be empty
    std::optional<WorkspaceMode> mode; // none leaves the machine as it is

    bool operator==(const SessionPreparationDraft&) const = default;

    // The "preparation" object of a start, texts unchanged: version 1, the
    // definition of done and minimum progress, the apps and sites, the time
    // in whole milliseconds, "mac", "edited", the workspace mode ("as_is"
    // without one), and the first action, planned minutes (above 0) and
    // fingerprint only when given.
    nlohmann::json payload(WallTime preparedAt) const;
};
