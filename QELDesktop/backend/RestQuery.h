#pragma once

#include <string>
#include <string_view>
#include <vector>

// Pieces of the backend's REST query strings. Every value from outside the
// client (ids from the phone, the realtime channel or the coach, times,
// day keys) goes through value() or list(), so it stays one literal value:
// it can never add a filter, widen a write or end the query.
namespace RestQuery {

// A value after "eq.", "gte." and the like, or a path segment:
// percent-encoded except for RFC 3986's unreserved characters.
std::string value(std::string_view text);

// The inside of "in.(…)": each element double-quoted with `"` and `\`
// escaped, then percent-encoded, joined by ",".
std::string list(const std::vector<std::string>& elements);

// The updated-at guard of commitment writes: every byte but ASCII letters
// and digits as %XX with upper-case hex digits.
std::string guard(std::string_view timestamp);

// A whole path and query with the characters a URL cannot carry as they
// stand (the ">" of the JSON arrows, blanks, quotes) percent-encoded;
// reserved characters and existing escapes are kept.
std::string urlSafe(std::string_view pathAndQuery);

} // namespace RestQuery
