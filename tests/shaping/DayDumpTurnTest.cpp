/*
 * Checks how DayDumpTurn::parse reads items, say, slots and source from a reply; how parseEnvelope
 * takes the slot count from the outer object and not from the record; and how DayDumpEdit::parse
 * reads edit counts. Unusable items are skipped, but a reply with no usable item, an error key, or
 * a top-level value that is not an object gives nothing.
 */
#include "shaping/DayDumpTurn.h"

#include "records/DayDumpEdit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

json turnItem(const std::string& id, const std::string& text) { return {{"id", id}, {"text", text}}; }

TEST(DayDumpTurnTest, Items)
{
    // Items without an id, with an empty id, with blank text, or that are not objects are skipped,
    // which leaves a, c and d. Text, why and say are trimmed. The defaults are placeKey "screen"
    // and origin "dump", and "where" sets placeKey.
    const json reply = {{"items",
                            {turnItem("a", " Write the report "), json{{"text", "no id"}}, turnItem("", "empty id"), turnItem("b", "   "), "not an object",
                                json{{"id", "c"}, {"text", "Call"}, {"commitmentId", "  "}, {"picked", true}, {"why", " soon "}},
                                json{{"id", "d"}, {"text", "Walk"}, {"where", "away"}, {"origin", "coach"}, {"commitmentId", "c9"}}}},
        {"say", " Three. "}, {"slots", 2}};
    const auto turn = DayDumpTurn::parse(reply.dump());
    ASSERT_TRUE(turn);
    ASSERT_EQ(turn->items.size(), 3u);
    EXPECT_EQ(turn->items[0].text, "Write the report");
    EXPECT_EQ(turn->items[0].placeKey, "screen");
    EXPECT_EQ(turn->items[0].origin, "dump");
    EXPECT_FALSE(turn->items[1].commitmentId) << "a blank commitment id is undecided";
    EXPECT_TRUE(turn->items[1].picked);
    EXPECT_EQ(turn->items[1].why, "soon");
    EXPECT_EQ(turn->items[2].placeKey, "away");
    EXPECT_EQ(turn->items[2].commitmentId, "c9");
    EXPECT_EQ(turn->say, "Three.");
    EXPECT_EQ(turn->openSlots, 2);
}

TEST(DayDumpTurnTest, SlotsSourceAndUnusableReplies)
{
    const json one = {turnItem("a", "A")};
    // Slots must be a non-negative number, or they read as 0. Only the exact source "fallback"
    // clears fromCoach, so "Fallback" and 1 leave it true.
    const struct {
        const char* name;
        json reply;
        int slots;
        bool fromCoach;
    } rows[] = {
        {"negative slots", {{"items", one}, {"slots", -2}}, 0, true},
        {"slots as a string", {{"items", one}, {"slots", "3"}}, 0, true},
        {"no slots", {{"items", one}}, 0, true},
        {"fallback", {{"items", one}, {"source", "fallback"}}, 0, false},
        {"Fallback", {{"items", one}, {"source", "Fallback"}}, 0, true},
        {"source 1", {{"items", one}, {"source", 1}}, 0, true},
    };
    for (const auto& row : rows) {
        const auto turn = DayDumpTurn::parse(row.reply.dump());
        ASSERT_TRUE(turn) << row.name;
        EXPECT_EQ(turn->openSlots, row.slots) << row.name;
        EXPECT_EQ(turn->fromCoach, row.fromCoach) << row.name;
    }
    // Fails on an error key (even a null one), on no usable item, on an array and on a bare
    // string.
    for (const auto& bad : {json{{"items", one}, {"error", nullptr}}, json{{"items", {turnItem("", "x")}}}, json::array({one}), json("text")})
        EXPECT_FALSE(DayDumpTurn::parse(bad.dump())) << bad;
    EXPECT_FALSE(DayDumpTurn::parse("not json"));
}

TEST(DayDumpTurnTest, Envelopes)
{
    const json record = {{"items", {turnItem("a", "A")}}, {"slots", 5}};
    // Without an outer "slots" the count is 0, even though the record says 5.
    EXPECT_EQ(DayDumpTurn::parseEnvelope(json{{"record", record}}.dump())->openSlots, 0) << "the record's own slots never count";
    EXPECT_EQ(DayDumpTurn::parseEnvelope(json{{"record", record}, {"slots", 2}}.dump())->openSlots, 2);
    // Fails when the record is missing, null or an array, or carries an error key.
    for (const auto& bad : {json::object(), json{{"record", nullptr}}, json{{"record", json::array()}}, json{{"record", {{"error", "x"}, {"items", {turnItem("a", "A")}}}}}})
        EXPECT_FALSE(DayDumpTurn::parseEnvelope(bad.dump())) << bad;
}

TEST(DayDumpTurnTest, Edits)
{
    // Counts of zero or below give no edit. In {0, 0, 2, 0, 0}, "added" sits third, and a null
    // pointer gives nothing.
    const json noEdit = {{"merged", 0}, {"dropped", -1}};
    EXPECT_FALSE(DayDumpEdit::parse(&noEdit));
    const json added = {{"added", 2}};
    EXPECT_EQ(DayDumpEdit::parse(&added), (DayDumpEdit{0, 0, 2, 0, 0}));
    EXPECT_FALSE(DayDumpEdit::parse(nullptr));
}

} // namespace
