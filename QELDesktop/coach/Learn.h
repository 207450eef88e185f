#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the server learned from the user's sessions: one change to try and
// the policies it put into effect. Read tolerantly: anything malformed is
// left out, never reported. Pure.
namespace Learn {

struct Recommendation {
    std::string id;
    std::string text; // trimmed, never empty
    std::string confidence = "low";
    int support = 0; // sessions behind it
    bool operator==(const Recommendation&) const = default;
};

struct LearnedPolicy {
    std::string id;    // never empty
    std::string label; // trimmed, never empty
    bool enabled = true;
    bool fromBreak = false;
    bool operator==(const LearnedPolicy&) const = default;
};

std::pair<std::optional<Recommendation>, std::vector<LearnedPolicy>> parse(const nlohmann::json* reply);

} // namespace Learn
