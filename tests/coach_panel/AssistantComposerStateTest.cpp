/*
 * Feeds AssistantComposerState::of one Input per named case and checks every derived flag, the
 * prompt and the line limit against a table. Inputs use designated initialisers, so each case sets
 * only the fields it cares about and leaves the rest at their defaults.
 */
#include "coach_panel/AssistantComposerState.h"

#include <gtest/gtest.h>

namespace {

using In = AssistantComposerState::Input;

// In every case the mic is enabled exactly when the field is, so one column checks both.
TEST(AssistantComposerStateTest, States)
{
    struct Case {
        const char* name;
        In in;
        bool showsSent;
        std::string prompt;
        int lines;
        bool fieldEnabled;
        bool showsSend;
    };
    const std::string p = "What's the work?";
    // Whitespace-only input counts as empty and shows no send. Busy disables the field but keeps
    // send for words. Proposals cut the field to 5 lines, and after one change the prompt asks for
    // another; after two the placeholder returns.
    const std::vector<Case> cases{
        {"idle", {.placeholder = p}, false, p, 12, true, false},
        {"blank input has no send", {.input = " \n ", .placeholder = p}, false, p, 12, true, false},
        {"words show send", {.input = "pause", .placeholder = p}, false, p, 12, true, true},
        {"thinking over sent words", {.thinking = true, .sent = "pause it", .placeholder = p}, true, p, 12, false, false},
        {"thinking without sent words keeps the field", {.thinking = true, .placeholder = p}, false, p, 12, false, false},
        {"busy", {.busy = true, .input = "x", .placeholder = p}, false, p, 12, false, true},
        {"proposals ask for a change", {.proposals = true, .changesUsed = 1, .placeholder = p}, false, "Say what to change", 5, true, false},
        {"two changes used", {.proposals = true, .changesUsed = 2, .placeholder = p}, false, p, 5, true, false},
    };
    for (const auto& c : cases) {
        const auto s = AssistantComposerState::of(c.in);
        EXPECT_EQ(s.showsSent, c.showsSent) << c.name;
        EXPECT_EQ(s.prompt, c.prompt) << c.name;
        EXPECT_EQ(s.maxLines, c.lines) << c.name;
        EXPECT_EQ(s.fieldEnabled, c.fieldEnabled) << c.name;
        EXPECT_EQ(s.micEnabled, c.fieldEnabled) << c.name;
        EXPECT_EQ(s.showsSend, c.showsSend) << c.name;
    }
    // Listening alone, with every other field default, turns the mic into its listening look.
    EXPECT_TRUE(AssistantComposerState::of({.listening = true}).micListening);
}

} // namespace
