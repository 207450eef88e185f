#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

// The one cleaner of addresses before they are stored or opened. Pure;
// safe from any thread.
namespace WorkspaceURL {

// "http" and "https".
const std::set<std::string, std::less<>>& allowedSchemes();

// Query item names (compared lower-cased) that may carry a credential.
const std::set<std::string, std::less<>>& sensitiveKeys();

// The address as an http or https URL: "https://" added when it has no
// "://", the scheme and host lower-cased, the fragment dropped and every
// query item named like a credential removed (the "?" too when none is
// left); path and port unchanged. Nothing for another scheme, a user name
// or password, no host, or text that does not parse.
std::optional<std::string> sanitize(std::string_view text);

// A cleaned address as it is handed to another program as one argument:
// every byte other than the unreserved ones and the URL's own delimiters
// (: / ? # [ ] @ & = + , ; and the % of a valid escape) percent-encoded.
// Nothing when the address does not clean, or when a quote, a backslash or
// a control character would remain.
std::optional<std::string> forHandOff(std::string_view text);

} // namespace WorkspaceURL
