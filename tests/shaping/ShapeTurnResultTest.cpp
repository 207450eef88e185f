/*
 * Checks ShapeTurnResult::parse, which turns a raw coach reply string into a structured turn
 * result or rejects it. Bad fields fall to empty or default values rather than failing the whole
 * reply. Lists are trimmed, filtered and capped.
 */
#include "shaping/ShapeTurnResult.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

const json kProposal = {{"title", "Draft the intro"}, {"definitionOfDone", "It reads end to end"}, {"minimumProgress", "One paragraph"}};

// Dumps first so every case goes through the same string parser the model uses.
std::optional<ShapeTurnResult> read(const json& reply) { return ShapeTurnResult::parse(reply.dump()); }

// Non-JSON text, arrays, bare strings and any object carrying an "error" key, even a null one, are
// all rejected.
TEST(ShapeTurnResultTest, UnusableReplies)
{
    for (const std::string bytes : {"not json", "[1,2]", "\"text\"", R"({"error":null,"say":"hi"})", R"({"error":"boom"})"})
        EXPECT_FALSE(ShapeTurnResult::parse(bytes)) << bytes;
}

// A proposal marks the turn done and suppresses any question and options, and say is trimmed. With
// a question, options are trimmed, blanks and non-strings are dropped and the first four kept. A
// single option with no question yields none, and a blank ask counts as no question.
TEST(ShapeTurnResultTest, ProposalWinsOverAQuestion)
{
    const auto r = read({{"say", "  Here it is "}, {"proposal", kProposal}, {"ask", "Which one?"}, {"options", {"a", "b"}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->say, "Here it is");
    EXPECT_EQ(r->proposals.size(), 1u);
    EXPECT_TRUE(r->done);
    EXPECT_FALSE(r->ask);
    EXPECT_TRUE(r->options.empty());

    const auto asking = read({{"ask", " Which result? "}, {"options", {"a", " ", 3, "b", "c", "d", "e", "f"}}, {"questionsLeft", 2}});
    ASSERT_TRUE(asking);
    EXPECT_EQ(asking->ask, "Which result?");
    EXPECT_EQ(asking->options, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(asking->questionsLeft, 2);
    EXPECT_FALSE(asking->done);
    EXPECT_TRUE(read({{"options", {"a"}}})->options.empty());
    EXPECT_FALSE(read({{"ask", "   "}})->ask);
}

// questionsLeft falls to 0 when negative or not an integer. Only a "fallback" source clears
// fromCoach, so the number 7 still reads as coach. slotsLeft is kept only as an integer, including
// 0, and splitOffer needs a real boolean. precedentUsed is trimmed and dropped when blank.
TEST(ShapeTurnResultTest, FieldsDegradeToTheirEmptyValues)
{
    struct Case {
        json reply;
        int questionsLeft;
        bool fromCoach;
        std::optional<int> slotsLeft;
    };
    const Case cases[] = {
        {{{"questionsLeft", -2}, {"source", "coach"}}, 0, true, std::nullopt},
        {{{"questionsLeft", "3"}, {"source", 7}, {"slotsLeft", 0}}, 0, true, 0},
        {{{"questionsLeft", 1}, {"source", "fallback"}, {"slotsLeft", 2}}, 1, false, 2},
        {{{"slotsLeft", "2"}}, 0, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = read(c.reply);
        ASSERT_TRUE(r) << c.reply;
        EXPECT_EQ(r->questionsLeft, c.questionsLeft) << c.reply;
        EXPECT_EQ(r->fromCoach, c.fromCoach) << c.reply;
        EXPECT_EQ(r->slotsLeft, c.slotsLeft) << c.reply;
    }
    const auto flags = read({{"capReached", true}, {"splitOffer", "yes"}, {"precedentUsed", "  "}});
    EXPECT_TRUE(flags->capReached);
    EXPECT_FALSE(flags->splitOffer);
    EXPECT_FALSE(flags->precedentUsed);
    EXPECT_EQ(read({{"precedentUsed", " Last week's draft "}})->precedentUsed, "Last week's draft");
}

// Tools are trimmed, and blanks and non-strings dropped, before six are kept. Uncertainties need
// an object with a non-blank field, and a missing reason reads empty while a long reason is cut to
// 120 characters. Two valid entries precede the generated ones, so the sixth is "f3".
TEST(ShapeTurnResultTest, ToolsAndUncertaintiesKeepTheFirstSix)
{
    json tools = json::array({" Figma ", "", 4});
    json doubts = json::array({{{"field", "  "}, {"reason", "blank field"}}, "not an object", {{"field", "title"}}, {{"field", " minimumProgress "}, {"reason", std::string(300, 'r')}}});
    for (int i = 0; i < 8; ++i) {
        tools.push_back("tool" + std::to_string(i));
        doubts.push_back({{"field", "f" + std::to_string(i)}, {"reason", "why"}});
    }
    const auto r = read({{"observedTools", tools}, {"uncertainties", doubts}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->observedTools, (std::vector<std::string>{"Figma", "tool0", "tool1", "tool2", "tool3", "tool4"}));
    ASSERT_EQ(r->uncertainties.size(), 6u);
    EXPECT_EQ(r->uncertainties[0], (ShapedUncertainty{"title", ""}));
    EXPECT_EQ(r->uncertainties[1], (ShapedUncertainty{"minimumProgress", std::string(120, 'r')}));
    EXPECT_EQ(r->uncertainties[5].field, "f3");
}

} // namespace
