#include "shaping/DayDumpPicks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

json pick(const std::string& title, const std::string& done = "It is sent", const std::string& minimum = "A first line")
{
    return {{"title", title}, {"definitionOfDone", done}, {"minimumProgress", minimum}};
}

TEST(DayDumpPicksTest, KeepsCompletePicksAndTheIdsAsSent)
{
    json reply = {{"picks", {pick("Write the report"), pick("No done", ""), pick("Blank minimum", "ok", "   "), json{{"title", "Only a title"}}}},
        {"itemIds", {"i1", "", 7, "i2", "i3"}}};
    const auto picks = DayDumpPicks::parse(reply.dump());
    ASSERT_TRUE(picks);
    ASSERT_EQ(picks->picks.size(), 1u);
    EXPECT_EQ(picks->picks[0].title(), "Write the report");
    EXPECT_EQ(picks->itemIds, (std::vector<std::string>{"i1", "", "i2", "i3"}));
    EXPECT_TRUE(DayDumpPicks::parse(json{{"picks", {pick("A")}}}.dump())->itemIds.empty());
}

TEST(DayDumpPicksTest, UnusableReplies)
{
    const json cases[] = {
        {{"picks", pick("single object, not an array")}},
        {{"picks", {pick("A"), "not an object"}}},
        {{"picks", {pick("A")}}, {"error", nullptr}},
        {{"picks", {pick("", "x", "y")}}},
        json::array({pick("A")}),
    };
    for (const auto& c : cases) EXPECT_FALSE(DayDumpPicks::parse(c.dump())) << c;
    EXPECT_FALSE(DayDumpPicks::parse("not json"));
}

} // namespace
