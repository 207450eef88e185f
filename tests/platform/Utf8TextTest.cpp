/*
 * Tests UTF-8 helpers that work on user-perceived characters (grapheme clusters) rather than bytes
 * or code points. They count clusters, cut a prefix without splitting one, and turn invalid bytes
 * into replacement characters. Other tests cover trimming and collapsing Unicode white space,
 * locale-independent lowercasing, runs of letters and numbers, splitting at Unicode word
 * boundaries, capitalising each word, caseless removal of duplicates, canonical composition and
 * checks for numeric characters.
 */
#include "platform/Utf8Text.h"

#include <gtest/gtest.h>

namespace {
// Family emoji: four people joined by zero-width joiners, one character.
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
const std::string kEAcute = "e\xCC\x81"; // e + combining acute accent
const std::string kFlag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"; // regional indicators F R
} // namespace

TEST(Utf8TextTest, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(Utf8Text::length(""), 0u);
    EXPECT_EQ(Utf8Text::length("abc"), 3u);
    EXPECT_EQ(Utf8Text::length(kFamily), 1u);
    EXPECT_EQ(Utf8Text::length(kEAcute + kFlag + "x"), 3u);
    // CR LF forms a single cluster, so it counts as one character.
    EXPECT_EQ(Utf8Text::length("\r\n"), 1u);
}

TEST(Utf8TextTest, PrefixNeverSplitsACharacter)
{
    EXPECT_EQ(Utf8Text::prefix("abc", 5), "abc");
    EXPECT_EQ(Utf8Text::prefix("abc", 0), "");
    // A limit of 2 keeps a and the whole family emoji, one cluster of several code points, and
    // cuts before b.
    EXPECT_EQ(Utf8Text::prefix("a" + kFamily + "b", 2), "a" + kFamily);
    EXPECT_EQ(Utf8Text::prefix(kEAcute + kEAcute, 1), kEAcute);
    EXPECT_EQ(Utf8Text::prefix(kFlag + kFlag, 1), kFlag);
    EXPECT_TRUE(Utf8Text::isValid(Utf8Text::prefix(kFamily + kFamily, 1)));
}

TEST(Utf8TextTest, InvalidBytesBecomeReplacementCharacters)
{
    const std::string broken = "ab\xF0\x9F"; // an emoji cut in half
    EXPECT_FALSE(Utf8Text::isValid(broken));
    EXPECT_EQ(Utf8Text::sanitized(broken), "ab\xEF\xBF\xBD");
    // prefix also mends broken input, since its result is valid even when the source is not.
    EXPECT_TRUE(Utf8Text::isValid(Utf8Text::prefix(broken, 10)));
    EXPECT_EQ(Utf8Text::sanitized("fine"), "fine");
}

TEST(Utf8TextTest, TrimsUnicodeWhiteSpaceAndLowerCases)
{
    EXPECT_EQ(Utf8Text::trimmed(" \t\n hi there \xE3\x80\x80\n"), "hi there"); // ideographic space
    EXPECT_EQ(Utf8Text::trimmed("   "), "");
    EXPECT_EQ(Utf8Text::trimmed(kEAcute), kEAcute);
    EXPECT_EQ(Utf8Text::lowercased("GitHub \xC3\x89T\xC3\x89"), "github \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Utf8Text::lowercased("\xC4\xB0"), "i\xCC\x87"); // dotted capital I, locale-independent
}

TEST(Utf8TextTest, AsciiShortcutsAgreeWithTheGeneralRules)
{
    // The ASCII path must still keep CR LF together: a, CR LF and b make three characters.
    EXPECT_EQ(Utf8Text::length("a\r\nb"), 3u);
    EXPECT_EQ(Utf8Text::prefix("a\r\nbc", 2), "a\r\n");
    EXPECT_EQ(Utf8Text::lowercased("MiXeD 42"), "mixed 42");
    // A long text cut early: only the kept part is walked, and the cut still
    // respects characters that follow.
    EXPECT_EQ(Utf8Text::prefix(kEAcute + std::string(100000, 'x'), 2), kEAcute + "x");
}

TEST(Utf8TextTest, LetterNumberRunsSplitOnEverythingElse)
{
    using Runs = std::vector<std::string_view>;
    EXPECT_EQ(Utf8Text::letterNumberRuns("docs.google.com"), (Runs{"docs", "google", "com"}));
    EXPECT_EQ(Utf8Text::letterNumberRuns("--a_b2  c--"), (Runs{"a", "b2", "c"}));
    EXPECT_EQ(Utf8Text::letterNumberRuns("caf\xC3\xA9\xE2\x80\xA2\xD9\xA3x"), (Runs{"caf\xC3\xA9", "\xD9\xA3x"})); // bullet separates, Arabic-Indic 3 is a number
    EXPECT_EQ(Utf8Text::letterNumberRuns("ab\xFFxy"), (Runs{"ab", "xy"})); // an invalid byte separates
    EXPECT_TRUE(Utf8Text::letterNumberRuns("").empty());
}

TEST(Utf8TextTest, WordsFollowUnicodeWordBoundaries)
{
    using Words = std::vector<std::string>;
    // Apostrophes inside a word and the point in 3.14 do not split them, and pieces made only of
    // punctuation or space are dropped.
    EXPECT_EQ(Utf8Text::words("Don't panic, it's 3.14 o'clock!"), (Words{"Don't", "panic", "it's", "3.14", "o'clock"}));
    EXPECT_EQ(Utf8Text::words("  \t... "), Words{});
    EXPECT_EQ(Utf8Text::words("na\xC3\xAFve caf\xC3\xA9"), (Words{"na\xC3\xAFve", "caf\xC3\xA9"}));
}

TEST(Utf8TextTest, CollapsesWhiteSpaceRuns)
{
    EXPECT_EQ(Utf8Text::collapsedWhitespace("  Mail \t\n  and\xE2\x80\xA8Slack "), "Mail and Slack"); // line separator
    EXPECT_EQ(Utf8Text::collapsedWhitespace(" \n\t "), "");
    EXPECT_EQ(Utf8Text::collapsedWhitespace(kEAcute + "  " + kFamily), kEAcute + " " + kFamily);
}

TEST(Utf8TextTest, CapitalisedFormBlankTrimAndCaselessUniques)
{
    EXPECT_EQ(Utf8Text::capitalized("partly done"), "Partly Done");
    EXPECT_EQ(Utf8Text::capitalized("mIXED\tcASE  words"), "Mixed\tCase  Words");
    // Only white space starts a new word, so the letter after an underscore stays lower case.
    EXPECT_EQ(Utf8Text::capitalized("snake_case"), "Snake_case");
    EXPECT_TRUE(Utf8Text::startsWithLetterOrNumber("\xC3\xA9t\xC3\xA9"));
    EXPECT_TRUE(Utf8Text::startsWithLetterOrNumber("7"));
    EXPECT_FALSE(Utf8Text::startsWithLetterOrNumber("_a"));
    EXPECT_FALSE(Utf8Text::startsWithLetterOrNumber(""));
    // Only spaces and tabs count as blanks, so trimming at the end stops at the newline and the
    // space before it survives.
    EXPECT_EQ(Utf8Text::trimmedBlanks(" \t a b \n"), "a b \n");
    // The first spelling of each name is kept, in order of first appearance; later spellings that
    // differ only in case are dropped.
    EXPECT_EQ(Utf8Text::uniqueCaseless({"Slack", "slack", "Figma", "SLACK", "figma"}),
              (std::vector<std::string>{"Slack", "Figma"}));
}

TEST(Utf8TextTest, ComposedFormAndNumericCharacters)
{
    EXPECT_EQ(Utf8Text::composed("cafe\u0301"), "caf\u00e9");
    EXPECT_EQ(Utf8Text::composed("plain"), "plain");
    EXPECT_TRUE(Utf8Text::canonicallyEqual("cafe\u0301", "caf\u00e9"));
    EXPECT_FALSE(Utf8Text::canonicallyEqual("abc", "abd"));

    // Numeric characters beyond the ASCII digits count too, while letters, punctuation and space
    // do not.
    for (const char32_t numeric : {U'7', U'\u0663', U'\u00bd', U'\u2167'}) EXPECT_TRUE(Utf8Text::isNumeric(numeric));
    for (const char32_t other : {U'a', U':', U' '}) EXPECT_FALSE(Utf8Text::isNumeric(other));
}
