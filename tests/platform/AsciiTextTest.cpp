#include "platform/AsciiText.h"

#include <gtest/gtest.h>

TEST(AsciiTextTest, CompareAndCut)
{
    struct Case {
        const char* what;
        bool result;
        bool expected;
    } cases[] = {
        {"letters of either case are equal", AsciiText::equalsIgnoringCase("Content-Type", "content-TYPE"), true},
        {"a different length is never equal", AsciiText::equalsIgnoringCase("Zoom", "Zoom "), false},
        {"only ASCII letters fold", AsciiText::equalsIgnoringCase("\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"), false},
        {"empty texts are equal", AsciiText::equalsIgnoringCase("", ""), true},
        {"one leading www. goes", AsciiText::withoutWww("www.www.example.org") == "www.example.org", true},
        {"www without its dot stays", AsciiText::withoutWww("wwwexample.org") == "wwwexample.org", true},
        {"www. only at the start", AsciiText::withoutWww("news.www.example.org") == "news.www.example.org", true},
        {"blanks and tabs go from both ends", AsciiText::trimmedSpacesAndTabs(" \tsite:x.org\t ") == "site:x.org", true},
        {"line breaks and inner blanks stay", AsciiText::trimmedSpacesAndTabs("\n a b \n") == "\n a b \n", true},
        {"only blanks leave nothing", AsciiText::trimmedSpacesAndTabs(" \t ").empty(), true},
    };
    // Each result is computed while the table is built, so a helper that throws fails the whole
    // test rather than one row.
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}
