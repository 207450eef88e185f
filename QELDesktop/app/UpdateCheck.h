#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The newest build the update manifest names.
struct LatestBuild {
    std::string version;                // trimmed, never empty
    std::optional<std::string> minMacOS; // kept as given; nothing compares it
    bool operator==(const LatestBuild&) const = default;
};

// Reading the update manifest and comparing dotted versions. Pure.
namespace UpdateCheck {

enum class Order { ascending, same, descending };

// A JSON object whose "version" is a string that is not blank once
// trimmed; "minMacOS" counts only as a string. Anything else: nothing.
std::optional<LatestBuild> parse(std::string_view body);

// The numbers of a version: pieces between dots, empty ones dropped, each
// read from its leading digits (none, or too many to read: 0).
std::vector<long long> segments(std::string_view version);

// Ascending when `a` is older than `b`, descending when newer; a missing
// position counts as 0, so 1.2 and 1.2.0 are the same.
Order compare(std::string_view a, std::string_view b);

} // namespace UpdateCheck
