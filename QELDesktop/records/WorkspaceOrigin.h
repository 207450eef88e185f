#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

// Where a name in a proposed commitment's workspace came from: the user's
// own words, an add in the proposal card, the coach's report of what the
// user was seen working in, or the coach alone. Pure; safe from any thread.
enum class WorkspaceOrigin { user, added, watched, coach };

namespace WorkspaceOrigins {

// The first that holds: said in `source`; added here; observed; else the
// coach's. Added and observed names compare lower-cased and blank-trimmed.
WorkspaceOrigin of(std::string_view name, std::string_view source, const std::vector<std::string>& observed,
    const std::set<std::string>& added);

// Whether the name (lower-cased, blank-trimmed, two characters at least)
// stands as a word at its first occurrence in the lower-cased source. Only
// the first occurrence counts: inside a longer word it is false, even when
// a later one stands alone.
bool saidIt(std::string_view name, std::string_view source);

} // namespace WorkspaceOrigins
