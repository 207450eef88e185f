#pragma once

#include <optional>
#include <string>

// Where an added commitment's words came from, sent with the new commitment.
struct ShapingProvenance {
    std::string sourceText;
    std::string shapedBy; // "coach" or "fallback"
    std::optional<std::string> precedentUsed;

    bool operator==(const ShapingProvenance&) const = default;
};
