#pragma once

#include <optional>
#include <string>
#include <string_view>

// Percent-encoding for values placed in a URL query or path: every byte
// except RFC 3986's unreserved characters (A-Z a-z 0-9 - . _ ~) becomes %XX,
// so a value can never add a parameter, a filter or a path segment.
namespace PercentEncoding {

std::string encode(std::string_view value);

// The inverse; nothing when a '%' is not followed by two hex digits.
// '+' stays '+'.
std::optional<std::string> decode(std::string_view text);

} // namespace PercentEncoding
