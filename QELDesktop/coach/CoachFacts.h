#pragma once

#include "backend/SupabaseClient.h"
#include "records/SessionView.h"

#include <map>
#include <vector>
#include <optional>
#include <string>

// What the coach's sentences know of one commitment.
struct CoachFacts {
    std::string title; // may be empty
    // Non-empty text fields: "outcomeStatement", "definitionOfDone",
    // "minimumProgress", "firstAction".
    std::map<std::string, std::string> fields;
    std::optional<int> minutes;
    std::optional<std::string> plannedAt;
    std::optional<int> position; // 0-based, in today's upcoming list

    bool operator==(const CoachFacts&) const = default;

    // What the session view and the day's rows say of one commitment; none
    // when neither knows it and it is not the running session's.
    static std::optional<CoachFacts> of(const std::string& id, const SessionView& view,
        const std::vector<SupabaseClient::CommitmentRow>& rows);
};
