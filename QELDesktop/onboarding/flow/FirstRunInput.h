#pragma once

#include <string>
#include <string_view>

// Checks of what the user types during the first run.
namespace FirstRunInput {

inline constexpr std::size_t kPairCodeLength = 6;

// The phone's pairing code as the backend compares it: upper-cased, then
// only the characters that are letters or numbers by their Unicode
// properties, in order ("abc-123" is "ABC123").
std::string normalizedPair(std::string_view text);

// Whether the text is a well-formed pairing code: six characters once
// normalised.
bool pair(std::string_view text);

} // namespace FirstRunInput
