#pragma once

#include <array>
#include <string_view>

// The title policy's mail, chat and meeting programs, whose activity rows
// keep only the program's name and whose window text is never read. Here,
// below the policy, so the window text reader can ask too.
namespace ActivityTitlePolicy {

// Mail, chat and meeting programs, by catalogue identifier.
extern const std::array<std::string_view, 19> communications;
// The same role on Linux, for programs the table above cannot name, comes
// from the alias table (AppAliases::communicationsIds).

// True for a table entry (ignoring case) and for anything below one after a
// ".", so helper processes of the same program count.
bool isCommunications(std::string_view bundleId);

} // namespace ActivityTitlePolicy
