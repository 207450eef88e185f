#pragma once

#include "Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Typed reads of one key of a JSON object; nothing when the key is missing,
// null or of another type. Never throws.
namespace JsonRead {

// Outside text (a request body, a web-socket frame, a token's payload)
// parsed with its nesting limited, since copying or freeing a deeper
// document recurses that deep: a discarded value when the text is not JSON
// or nests deeper than `maxDepth`.
constexpr int kMaxDepth = 64;
Json parseOutside(const std::string& text, int maxDepth = kMaxDepth);

std::optional<std::string> string(const Json& object, const std::string& key);
// A whole number, also when written with a zero fraction (3.0).
std::optional<std::int64_t> integer(const Json& object, const std::string& key);
std::optional<double> number(const Json& object, const std::string& key);
std::optional<bool> boolean(const Json& object, const std::string& key);
const Json* object(const Json& object, const std::string& key);
const Json* array(const Json& object, const std::string& key);

// The same tests on a value itself.
std::optional<std::int64_t> asInteger(const Json& value);
// The strings of an array, or nothing when any element is not a string.
std::optional<std::vector<std::string>> asStrings(const Json& value);

} // namespace JsonRead
