#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// Where an added commitment's words came from, sent with the new commitment.
struct ShapingProvenance {
    std::string sourceText;
    std::string shapedBy; // "coach" or "fallback"
    std::optional<std::string> precedentUsed;

    bool operator==(const ShapingProvenance&) const = default;

    // The keys the add request carries beside the proposals: the trimmed
    // source text when not blank, `shapedBy` only when it is one of the two
    // known values, the precedent note when not empty.
    nlohmann::json payload() const;
};
