#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Web apps by the word people call them, each with the bare host of the
// site that serves it. Words are folded as the resolver folds them. Pure;
// safe from any thread.
namespace WorkspaceWebHomes {

struct Row {
    std::string_view word; // folded
    std::string_view home; // a bare host
};

// 40 rows naming 30 homes.
std::span<const Row> table();

// The home of an entry's folded word, else of the word without a trailing
// qualifier ("slack app"); nothing for an entry that folds to nothing.
std::optional<std::string> home(std::string_view entry);

} // namespace WorkspaceWebHomes
