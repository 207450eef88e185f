#pragma once

#include <set>
#include <string>
#include <string_view>

// The applications the workspace engine never hides or pulls out of full
// screen: the system surfaces of the relevance judgement with their Linux
// counterparts, and this program itself. Pure; safe from any thread.
namespace WorkspaceExclusions {

const std::set<std::string, std::less<>>& neverHide();

// False for this program's own id and for every member of `neverHide`.
bool mayHide(std::string_view bundleId);

} // namespace WorkspaceExclusions
