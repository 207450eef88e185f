/*
 * Table test of ReasoningLine::tail: line feeds read as spaces and trailing blanks are dropped.
 * The result is the open last sentence, or the last finished one when the text ends on a
 * terminator. Text that is empty or only blanks gives an empty tail.
 */
#include "onboarding/screens/ReasoningLine.h"

#include <gtest/gtest.h>

TEST(ReasoningLineTest, TailIsTheOpenSentenceElseTheLastFinishedOne)
{
    struct Case {
        const char* name;
        const char* text;
        const char* tail;
    };
    const Case cases[] = {
        {"an open sentence without its blanks", "It is late. \tMaybe the report ", "Maybe the report"},
        {"ends in a terminator", "First. Second!", "Second!"},
        {"a terminator then blanks", "First. Second?  \t", "Second?"},
        {"empty", "", ""},
        {"all blank", " \t ", ""},
        {"a line feed joins two words", "two\nwords", "two words"},
        {"a question on one line gives way to the next", "Is it the deck?\nThe open one", "The open one"},
        {"only terminators", "...", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(ReasoningLine::tail(c.text), c.tail) << c.name;
}
