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

// Every run of white space (new lines included) replaced by one blank,
// with none left at either end.
std::string collapsedWhitespace(std::string_view text);

// Lower-cased (upper-cased) by Unicode's locale-independent rules.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Each word's first letter in title case and its other letters in lower
// case; words are separated by white space, which is kept as it is.
std::string capitalized(std::string_view text);

// The texts in their order, each kept only the first time it occurs when
// texts are compared lower-cased; the kept ones keep their own letters.
std::vector<std::string> uniqueCaseless(const std::vector<std::string>& texts);

// Whether the two texts are the same under Unicode canonical equivalence
// (an "é" written as one code point equals "e" with a combining accent).
bool canonicallyEqual(std::string_view a, std::string_view b);

// The text in Unicode's composed normal form (NFC), so texts that are
// canonically equal become the same bytes.
std::string composed(std::string_view text);

// The number of user-perceived characters.
std::size_t length(std::string_view text);

// The first `maxCharacters` user-perceived characters (all of them when the
// text is that short). Only the part that is kept is looked at, so a short
// prefix of a long page text is cheap.
std::string prefix(std::string_view text, std::size_t maxCharacters);

// Whether `test` holds for some code point of the text; invalid bytes are
// tested as U+FFFD.
bool anyCodePoint(std::string_view text, bool (*test)(char32_t));

// Whether a code point has Unicode's letter (L*) or number (N*) property.
bool isLetterOrNumber(char32_t c);
// Whether a code point has Unicode's letter (L*), mark (M*) or number (N*)
// property.
bool isLetterMarkOrNumber(char32_t c);
// The code points of the text for which `test` holds, in order; invalid
// bytes are tested (and kept) as U+FFFD.
std::string keptCodePoints(std::string_view text, bool (*test)(char32_t));
// Whether a code point has a Unicode numeric value (decimal digits, and
// also fractions, Roman numerals, superscripts and the like).
bool isNumeric(char32_t c);
// Whether the text's first code point has it; false for an empty text.
bool startsWithLetterOrNumber(std::string_view text);

// The maximal runs of letters and numbers, in order, as views into `text`;
// every other character (and every invalid byte) separates them.
std::vector<std::string_view> letterNumberRuns(std::string_view text);

// The words of a text by Unicode word boundaries (ICU word breaks): the
// segments that hold letters, numbers, kana or ideographs, in order, with
// spaces and punctuation left out. Apostrophes inside a word stay with it.
std::vector<std::string> words(std::string_view text);

} // namespace Utf8Text
