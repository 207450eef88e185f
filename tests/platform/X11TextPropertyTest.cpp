/*
 * Tests converting a title property's bytes to UTF-8 by the property's type: UTF-8 is checked and
 * broken bytes replaced, Latin-1 is widened, and compound text changes character set at each
 * escape sequence. In compound text, multi-byte sets become replacement characters, a cut-off
 * escape ends the text and direction markers are dropped. Only the first NUL-separated item is
 * used, and a title left with no text is none.
 */
#include "platform/X11TextProperty.h"

#include <gtest/gtest.h>

using X11TextProperty::Encoding;

TEST(X11TextPropertyTest, TitlesDecodeByTheirPropertyType)
{
    struct Case {
        const char* name;
        std::string bytes;
        Encoding encoding;
        std::optional<std::string> text;
    };
    // Where a hex escape is followed by a hex digit, the literal is split in two so the digit is
    // not read as part of the escape.
    const Case cases[] = {
        {"UTF8_STRING as it is", "build log \xE2\x80\x94 terminal", Encoding::utf8, "build log \xE2\x80\x94 terminal"},
        {"STRING is Latin-1", "caf\xE9 cr\xE8me", Encoding::latin1, "caf\xC3\xA9 cr\xC3\xA8me"},
        {"compound text with a UTF-8 run, as Xlib writes a dash", "build log \x1B%G\xE2\x80\x94\x1B%@ terminal", Encoding::compoundText,
            "build log \xE2\x80\x94 terminal"},
        {"compound text's right half is Latin-1 by default", "caf\xE9", Encoding::compoundText, "caf\xC3\xA9"},
        {"compound text designating Latin-2", "\x1B-B\xB9koda", Encoding::compoundText, "\xC5\xA1koda"},
        {"compound text designating Cyrillic", "\x1B-L\xBF\xE0\xD8\xD2\xD5\xE2", Encoding::compoundText,
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"a multi-byte set is not guessed at", "a\x1B$)B\xB0\xA1z", Encoding::compoundText, "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"a cut escape ends the text", "title\x1B%", Encoding::compoundText, "title"},
        {"direction markers carry no text", "ab\x9B" "1]cd", Encoding::compoundText, "ab1]cd"},
        {"only the first of a NUL-separated list", std::string("first\0second", 12), Encoding::utf8, "first"},
        {"broken UTF-8 is mended, not passed on", "ok \xFF\xFE end", Encoding::utf8, "ok \xEF\xBF\xBD\xEF\xBF\xBD end"},
        {"an empty title is none", "", Encoding::compoundText, std::nullopt},
        {"only escapes is none", "\x1B%G\x1B%@", Encoding::compoundText, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(X11TextProperty::toUtf8(c.bytes, c.encoding), c.text) << c.name;
}
