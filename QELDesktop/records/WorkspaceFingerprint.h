#pragma once

#include <string>
#include <vector>

// The semantic fingerprint of a workspace, used to recognise the same
// workspace again: its distinct subjects ("app:…", "website:…") sorted by
// code point and joined with "|". Order, letter case, blanks, scheme,
// "www." and paths do not change it; nor does the list an entry came from.
namespace WorkspaceFingerprint {

std::string of(const std::vector<std::string>& apps, const std::vector<std::string>& sites);

} // namespace WorkspaceFingerprint
