#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A URL query split on '&', each piece split at its first '=', both sides
// percent-decoded. A '+' stays a '+': the client sends time offsets raw.
namespace QueryString {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Nothing when a piece holds a '%' that is not followed by two hex digits.
std::optional<Pairs> parse(const std::string& raw);
// The first value of `name`, or nothing.
std::optional<std::string> value(const std::string& raw, const std::string& name);

} // namespace QueryString
