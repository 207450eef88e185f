#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The difference between two versions of a commitment document: the keys
// to set with their values, and the keys to remove. Undo of a coach write
// is `inverse(before, after)` applied to whatever the document is by then.
// A plain value; pure.
struct CommitmentPatch {
    std::map<std::string, nlohmann::json> values;
    std::vector<std::string> remove;

    bool empty() const { return values.empty() && remove.empty(); }

    // The keys of `values` and of `remove`, sorted; a key in both is listed twice.
    std::vector<std::string> keys() const;

    // Sets every value, then removes every listed key (so a key in both
    // ends up removed). A document that is not an object becomes one.
    void apply(nlohmann::json& document) const;

    // The patch that turns `after` back into `before`: keys whose values
    // differ (under CommitmentFieldMerge::same) get their value from
    // `before`, or are removed when `before` lacks them. `remove` is sorted.
    static CommitmentPatch inverse(const nlohmann::json& before, const nlohmann::json& after);

    bool operator==(const CommitmentPatch&) const = default;
};
