/*
 * Tests WorkspaceOrigins: saidIt reports whether a name, trimmed and compared without case, stands
 * as a whole word at its first occurrence in the source, and of picks an origin from rules tried
 * in a fixed order.
 */
#include "records/WorkspaceOrigin.h"

#include <gtest/gtest.h>

TEST(WorkspaceOriginTest, SaidItOnlyWhereTheFirstOccurrenceStandsAlone)
{
    struct Row {
        const char* name;
        const char* source;
        bool said;
    };
    const Row rows[] = {
        {"plan", "a planner plan", false}, // the first occurrence is inside a word
        {"Figma", "Redo the hero in FIGMA.", true},
        {" figma\t", "figma", true},
        {"x", "x marks it", false}, // one character never counts
        {"go", "go", true},
        {"docs", "\u00E5docs", false}, // a letter outside ASCII still joins the word
        {"docs", "r\u00E9sum\u00E9 docs2", false},
        {"c++", "write c++ code", true},
        {"café", "le café.", true},
        {"notion", "", false},
    };
    // Each failure message carries both the name and the source, because several rows share a name
    // such as docs.
    for (const auto& row : rows) EXPECT_EQ(WorkspaceOrigins::saidIt(row.name, row.source), row.said) << row.name << " in " << row.source;
}

TEST(WorkspaceOriginTest, TheFirstRuleThatHoldsNamesTheOrigin)
{
    const std::vector<std::string> observed{"Notion ", "KEYNOTE"};
    const std::set<std::string> added{"figma", "Keynote"};
    // The name is said in the source, so user wins even though the name is also in the added set.
    EXPECT_EQ(WorkspaceOrigins::of("Figma", "open figma", observed, added), WorkspaceOrigin::user);
    // The trailing space is trimmed and the match ignores case, so this hits the added entry
    // figma.
    EXPECT_EQ(WorkspaceOrigins::of("Figma ", "", observed, added), WorkspaceOrigin::added);
    EXPECT_EQ(WorkspaceOrigins::of("keynote", "", observed, added), WorkspaceOrigin::added); // added before watched
    EXPECT_EQ(WorkspaceOrigins::of("notion", "", observed, added), WorkspaceOrigin::watched);
    // The name shows up only inside a longer word, so it is not said, and with no other rule
    // holding, coach is the result.
    EXPECT_EQ(WorkspaceOrigins::of("Slack", "slacking off", observed, added), WorkspaceOrigin::coach);
}
