#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text as the user sees it. Counts and cuts go by user-perceived
// characters (grapheme clusters), so a cut never splits a code point, an
// emoji sequence or a letter from its accents. Invalid input bytes become
// U+FFFD, so every result is valid UTF-8.
namespace Utf8Text {

bool isValid(std::string_view text);

// The text with invalid sequences replaced by U+FFFD.
std::string sanitized(std::string_view text);

// Without leading and trailing white space (Unicode White_Space, which
// includes new lines).
std::string trimmed(std::string_view text);

// Without leading and trailing blanks and tabs (horizontal white space);
// line breaks at the ends stay.
std::string trimmedBlanks(std::string_view text);

// Lower-cased by Unicode's locale-independent rules.
std::string lowercased(std::string_view text);

// The texts in their order, each kept only the first time it occurs when
// texts are compared lower-cased; the kept ones keep their own letters.
std::vector<std::string> uniqueCaseless(const std::vector<std::string>& texts);

// Upper-cased by Unicode's locale-independent rules ("ß" becomes "SS").
std::string uppercased(std::string_view text);

// Each word's first letter in title case and its other letters in lower
// case; words are separated by white space, which is kept as it is.
std::string capitalized(std::string_view text);

// Whether the text's first code point is a letter or a number (Unicode
// general categories L and N). False for an empty text.
bool startsWithLetterOrNumber(std::string_view text);

// The number of user-perceived characters.
std::size_t length(std::string_view text);

// The first `maxCharacters` user-perceived characters (all of them when the
// text is that short).
std::string prefix(std::string_view text, std::size_t maxCharacters);

} // namespace Utf8Text
