/*
 * Checks AssistantTurnResult::parse on reply JSON: which replies yield no result at all, how say,
 * ask, done and options interact, the cap on each list, and how turn ids, source, slots and the
 * day-dump fields are read. Replies are built as json and dumped to text, so parse sees the same
 * kind of input as a network reply.
 */
#include "coach/AssistantTurnResult.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

std::optional<AssistantTurnResult> parse(const json& reply) { return AssistantTurnResult::parse(reply.dump()); }

const json kProposal = {{"title", "Draft"}, {"definitionOfDone", "Sent"}, {"minimumProgress", "Outline"}};

// Only text that is not a JSON object, or an object with an error and no say, yields nothing. An
// error beside an empty say still gives an empty result.
TEST(AssistantTurnResultTest, NoResultOnlyForBrokenReplies)
{
    EXPECT_FALSE(AssistantTurnResult::parse("not json"));
    EXPECT_FALSE(AssistantTurnResult::parse("[1]"));
    EXPECT_FALSE(parse({{"error", "boom"}}));
    auto besideSay = parse({{"error", "boom"}, {"say", ""}});
    ASSERT_TRUE(besideSay);
    EXPECT_EQ(besideSay->say, "");
    EXPECT_TRUE(besideSay->isEmpty());
}

TEST(AssistantTurnResultTest, SayAskDoneAndOptions)
{
    struct Case {
        const char* name;
        json reply;
        std::string say;
        std::optional<std::string> ask;
        bool done;
        std::vector<std::string> options;
    };
    const json intent = json::array({{{"type", "resume"}}});
    // An intents list drops the ask and options and sets done. done counts only as a boolean.
    // Options are trimmed, blanks are dropped, four are kept, and they need an ask to survive.
    // coach_off with no say fills in kCoachOff.
    const std::vector<Case> cases = {
        {"say alone, trimmed", {{"say", "  hi \n"}}, "hi", std::nullopt, false, {}},
        {"coach off without say", {{"source", "coach_off"}}, AssistantTurnResult::kCoachOff, std::nullopt, false, {}},
        {"coach off keeps its say", {{"source", "coach_off"}, {"say", "Off."}}, "Off.", std::nullopt, false, {}},
        {"ask beside an intent is dropped", {{"ask", "Which?"}, {"options", {"a"}}, {"intents", intent}}, "", std::nullopt, true, {}},
        {"blank ask", {{"ask", "  "}}, "", std::nullopt, false, {}},
        {"done true drops the ask", {{"ask", "Which?"}, {"done", true}}, "", std::nullopt, true, {}},
        {"done as text does not count", {{"ask", "Which?"}, {"done", "true"}}, "", "Which?", false, {}},
        {"five options keep four", {{"ask", "Which?"}, {"options", {"a", " b ", "", "c", "d", "e"}}}, "", "Which?", false, {"a", "b", "c", "d"}},
        {"options without a question", {{"options", {"a"}}}, "", std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.reply);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->say, c.say) << c.name;
        EXPECT_EQ(r->ask, c.ask) << c.name;
        EXPECT_EQ(r->done, c.done) << c.name;
        EXPECT_EQ(r->options, c.options) << c.name;
    }
}

TEST(AssistantTurnResultTest, BoundedLists)
{
    // Three plan proposals set done and cut the dump ids to the first three non-blank ones.
    // Observed tools keep six non-blank entries. Dropped skips the blank-typed entry and keeps
    // eight, and a non-text reason reads as empty.
    const auto three = parse({{"plan", {kProposal, kProposal, kProposal}}, {"dumpItemIds", {"a", "", "b", "c", "d", "e"}}});
    ASSERT_TRUE(three);
    EXPECT_EQ(three->proposals.size(), 3u);
    EXPECT_EQ(three->dumpItemIds, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(three->done);

    const auto two = parse({{"plan", {kProposal, kProposal}}, {"dumpItemIds", {"a"}}});
    EXPECT_EQ(two->dumpItemIds, std::vector<std::string>{"a"});

    const auto tools = parse({{"observedTools", {" ", "1", "2", "3", "4", "5", "6", "7"}}});
    EXPECT_EQ(tools->observedTools, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));

    json drops = json::array({{{"type", ""}, {"reason", "cap"}}});
    for (int i = 0; i < 9; ++i) drops.push_back({{"type", "pause"}, {"reason", i == 0 ? json(3) : json("cap")}});
    const auto dropped = parse({{"dropped", drops}});
    ASSERT_EQ(dropped->dropped.size(), 8u);
    EXPECT_EQ(dropped->dropped[0].reason, "");
    EXPECT_TRUE(dropped->done);
}

TEST(AssistantTurnResultTest, IdentitySourceAndSlots)
{
    // turnId accepts positive integers, turned into text, and non-empty strings; zero, negatives,
    // empty text and 4.0 give none. Any source but fallback, or none at all, counts as from coach.
    // slotsLeft must be an integer.
    EXPECT_EQ(parse({{"turnId", 0}})->turnId, std::nullopt);
    EXPECT_EQ(parse({{"turnId", -3}})->turnId, std::nullopt);
    EXPECT_EQ(parse({{"turnId", 42}})->turnId, "42");
    EXPECT_EQ(parse({{"turnId", ""}})->turnId, std::nullopt);
    EXPECT_EQ(parse({{"turnId", "t-9"}})->turnId, "t-9");
    EXPECT_EQ(parse({{"turnId", 4.0}})->turnId, std::nullopt);

    EXPECT_FALSE(parse({{"source", "fallback"}})->fromCoach);
    EXPECT_TRUE(parse({{"source", "coach"}})->fromCoach);
    EXPECT_TRUE(parse(json::object())->fromCoach);

    EXPECT_EQ(parse({{"slotsLeft", 0}})->slotsLeft, 0);
    EXPECT_EQ(parse({{"slotsLeft", 2.0}})->slotsLeft, std::nullopt);
    EXPECT_EQ(parse({{"slotsLeft", true}})->slotsLeft, std::nullopt);
}

TEST(AssistantTurnResultTest, DumpOutcome)
{
    // dumpEdit keeps added and clamps merged from -1 to 0. The outer slots count wins over the
    // record's 5. Item text is trimmed, and placeKey defaults to screen. An edit with no positive
    // count, or a record with no items, gives no value.
    const auto r = parse({{"dumped", true},
        {"dumpEdit", {{"added", 2}, {"merged", -1}}},
        {"dump", {{"record", {{"say", "Noted"}, {"items", {{{"id", "i1"}, {"text", " Call "}}}}, {"slots", 5}}}, {"slots", 2}}}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->done);
    EXPECT_EQ(r->dumpEdit, (DayDumpEdit{0, 0, 2, 0, 0}));
    ASSERT_TRUE(r->dump);
    EXPECT_EQ(r->dump->openSlots, 2);
    EXPECT_EQ(r->dump->items.at(0).text, "Call");
    EXPECT_EQ(r->dump->items.at(0).placeKey, "screen");

    EXPECT_FALSE(parse({{"dumpEdit", {{"merged", 0}, {"dropped", -1}}}})->dumpEdit);
    EXPECT_FALSE(parse({{"dump", {{"record", {{"items", json::array()}}}}}})->dump);
}

} // namespace
