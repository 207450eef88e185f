#pragma once

#include "coach/Learn.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// The planning function's weekly and monthly reports as the Insights pane
// shows them, and their strict reading: a whole number is a JSON number
// with a whole value (3.0 is 3; 3.5 and "3" count as missing). Pure.
struct PanelWeekly {
    std::string text;
    std::int64_t sessions = 0;
    std::int64_t moved = 0;
    std::string focusLabel;
    std::optional<std::string> stated;
    std::optional<std::string> split;
    std::int64_t made = 0;
    std::int64_t kept = 0;

    bool operator==(const PanelWeekly&) const = default;
};

struct PanelMonthly {
    std::string monthLabel;
    std::vector<std::string> done;
    std::optional<std::string> split;
    std::optional<std::string> estimate;
    std::int64_t made = 0;
    std::int64_t finished = 0;

    bool operator==(const PanelMonthly&) const = default;
};

// What the learning read gives: the change to try and the policies.
struct PanelLearned {
    std::optional<Learn::Recommendation> recommendation;
    std::vector<Learn::LearnedPolicy> policies;

    bool operator==(const PanelLearned&) const = default;
};

namespace PanelReports {

// Nothing unless "text" is a non-empty text.
std::optional<PanelWeekly> weekly(const nlohmann::json& reply);
// Nothing unless "emittable" is true and "record" holds a non-empty "done"
// list of texts.
std::optional<PanelMonthly> monthly(const nlohmann::json& reply);
// A JSON number whose value is whole.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& object, const char* key);

} // namespace PanelReports
