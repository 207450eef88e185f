/*
 * Checks DayDumpPicks::parse, which pairs each pick with the itemIds entry at the same position. A
 * pick with an empty title, done line or minimum, or with a missing field, is dropped together
 * with its id. Replies that are not objects, carry an error key, hold non-object picks or
 * non-string ids, or whose pick and id counts differ give nothing.
 */
#include "shaping/DayDumpPicks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Every field defaults to a non-empty value, so a pick is incomplete only when a test blanks one.
json pick(const std::string& title, const std::string& done = "It is sent", const std::string& minimum = "A first line")
{
    return {{"title", title}, {"definitionOfDone", done}, {"minimumProgress", minimum}};
}

TEST(DayDumpPicksTest, EachPickLeavesWithItsItemId)
{
    // The middle pick is incomplete: the others keep their own ids.
    const json reply = {{"picks", {pick("Write the report"), pick("No done", ""), pick("Call the bank")}}, {"itemIds", {"i1", "i2", "i3"}}};
    const auto picks = DayDumpPicks::parse(reply.dump());
    ASSERT_TRUE(picks);
    ASSERT_EQ(picks->picks.size(), 2u);
    EXPECT_EQ(picks->picks[0].title(), "Write the report");
    EXPECT_EQ(picks->picks[1].title(), "Call the bank");
    EXPECT_EQ(picks->itemIds, (std::vector<std::string>{"i1", "i3"}));

    // A whitespace-only minimum and a title-only pick are both dropped. Only "Kept" remains, and
    // its empty id stays with it.
    const json blanks = {{"picks", {pick("Blank minimum", "ok", "   "), json{{"title", "Only a title"}}, pick("Kept")}}, {"itemIds", {"a", "b", ""}}};
    const auto kept = DayDumpPicks::parse(blanks.dump());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->itemIds, (std::vector<std::string>{""})) << "an empty id stays beside its pick";
}

TEST(DayDumpPicksTest, UnusableReplies)
{
    // Each reply must parse to nothing. An error key fails even when its value is null.
    const json cases[] = {
        {{"picks", pick("single object, not an array")}},
        {{"picks", {pick("A"), "not an object"}}},
        {{"picks", {pick("A")}}, {"error", nullptr}},
        {{"picks", {pick("", "x", "y")}}},
        json::array({pick("A")}),
        // Picks and ids that do not pair up cannot say which item is which.
        {{"picks", {pick("A"), pick("B")}}, {"itemIds", {"i1", "i2", "i3"}}},
        {{"picks", {pick("A"), pick("B")}}, {"itemIds", {"i1", 7}}},
        {{"picks", {pick("A")}}},
    };
    for (const auto& c : cases) EXPECT_FALSE(DayDumpPicks::parse(c.dump())) << c;
    EXPECT_FALSE(DayDumpPicks::parse("not json"));
}

} // namespace
