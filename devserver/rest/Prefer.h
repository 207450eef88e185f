#pragma once

#include <optional>
#include <string>

// The Prefer header: a comma-separated set of tokens in any order.
struct Prefer {
    bool representation = false;    // return=representation
    bool mergeDuplicates = false;   // resolution=merge-duplicates
    bool ignoreDuplicates = false;  // resolution=ignore-duplicates

    static Prefer parse(const std::optional<std::string>& header);
};
