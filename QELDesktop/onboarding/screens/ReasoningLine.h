#pragma once

#include <string>
#include <string_view>

// The one sentence a line of streamed reasoning shows: the sentence still
// being written, else the last finished one. Pure.
namespace ReasoningLine {
// Line feeds count as spaces; a sentence ends after ".", "!" or "?"; blanks
// (spaces and tabs) are trimmed from both ends.
std::string tail(std::string_view text);
} // namespace ReasoningLine
