#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// The reading of a shaping reply that the coach's turns share.
struct ShapeTurnResult {
    // The answer chips of a question: none without a question; otherwise
    // the text items, trimmed, non-empty, the first 4.
    static std::vector<std::string> options(const nlohmann::json* value, const std::optional<std::string>& ask);
};
