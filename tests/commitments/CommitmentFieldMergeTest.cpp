/*
 * Tests CommitmentFieldMerge, which edits a commitment JSON document in place from editor text
 * fields and also performs status moves and value comparison. It also tests RelevantContext's
 * comma split. The fields helper builds an edit whose three finish-line fields are filled, with
 * overrides replacing or adding keys, and applied runs apply on a copy and returns it. Across the
 * tests, keys that an edit does not name stay in the document unchanged.
 */
#include "commitments/CommitmentFieldMerge.h"
#include "history/RelevantContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Merge = CommitmentFieldMerge;

namespace {

// By default all three finish-line fields are filled, because a blank one makes apply change
// nothing, as AnIncompleteFinishLine shows. Overrides win key by key.
Merge::Fields fields(Merge::Fields overrides = {})
{
    Merge::Fields out = {{"outcomeStatement", "Ship the report"}, {"definitionOfDone", "Sent to Ana"}, {"minimumProgress", "Draft done"}};
    for (auto& [key, value] : overrides) out[key] = value;
    return out;
}

// The document is taken by value, so each call merges into its own copy.
json applied(const Merge::Fields& edit, json document = json::object())
{
    Merge::apply(edit, document);
    return document;
}

} // namespace

TEST(CommitmentFieldMergeTest, ApplyTrimsCutsTheTitleAndKeepsUnknownKeys)
{
    // A family emoji is one character of several code points; the cut at 70
    // falls right after it and must keep it whole.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    // The 69 'a's plus the emoji make 70 characters, so the title cut has to count the emoji as
    // one character rather than cut by bytes or code points.
    const std::string outcome = std::string(69, 'a') + family + "tail";
    const json out = applied(fields({{"outcomeStatement", "  " + outcome + "\n"}, {"firstAction", " Open the doc "}}),
        json{{"moves", json::array({1})}, {"status", "draft"}, {"title", 7}});
    EXPECT_EQ(out["outcomeStatement"], outcome);
    EXPECT_EQ(out["title"], std::string(69, 'a') + family);
    EXPECT_EQ(out["firstAction"], "Open the doc");
    EXPECT_EQ(out["moves"], json::array({1}));
    EXPECT_EQ(out["status"], "draft");
    EXPECT_FALSE(out.contains("plannedMinutes"));
}

// Accepted text is trimmed, may have one leading '+', must be all digits and at least 1, and is
// then clamped to 240. The largest signed 64-bit value still clamps, while one more, or twenty
// digits, fails to parse.
TEST(CommitmentFieldMergeTest, PlannedMinutesParseStrictly)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> stored;
    } cases[] = {
        {"45", 45},
        {"+45", 45},
        {" 45 ", 45}, // the editor's text is trimmed first
        {"500", 240},
        {"241", 240},
        {"240", 240},
        {"1", 1},
        {"45.0", std::nullopt},
        {"4.5", std::nullopt},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"", std::nullopt},
        {"forty", std::nullopt},
        {"4 5", std::nullopt},
        {"+", std::nullopt},
        {"99999999999999999999", std::nullopt}, // twenty digits: beyond 64 bits
        {"9223372036854775808", std::nullopt},
        {"9223372036854775807", 240},
    };
    for (const auto& c : cases) {
        // The document starts at 30, so each rejected case proves the key is removed rather than
        // left as it was.
        const json out = applied(fields({{"plannedMinutes", c.text}}), json{{"plannedMinutes", 30}});
        if (c.stored) EXPECT_EQ(out["plannedMinutes"], *c.stored) << c.text;
        else EXPECT_FALSE(out.contains("plannedMinutes")) << c.text;
    }
}

TEST(CommitmentFieldMergeTest, WitnessIsSetKeepingTheContractAndClearedToGuard)
{
    const json held = {{"contract", {{"witnessName", "Old"}, {"requireEvidence", true}, {"consequenceType", "coffee"}, {"note", "x"}}},
        {"accountabilityLevel", "contract"}};
    // A non-blank name is trimmed and written into the existing contract object, keeping its other
    // keys and the accountability level.
    const json named = applied(fields({{"witnessName", "  Ana "}}), held);
    EXPECT_EQ(named["contract"], json({{"witnessName", "Ana"}, {"requireEvidence", true}, {"consequenceType", "coffee"}, {"note", "x"}}));
    EXPECT_EQ(named["accountabilityLevel"], "contract");

    // A contract that is not an object is replaced by a fresh one with requireEvidence false and
    // consequenceType "none".
    const json fresh = applied(fields({{"witnessName", "Ana"}}), json{{"contract", "not an object"}});
    EXPECT_EQ(fresh["contract"], json({{"witnessName", "Ana"}, {"requireEvidence", false}, {"consequenceType", "none"}}));

    // A blank name removes the contract and drops accountability back to "guard".
    const json cleared = applied(fields({{"witnessName", " "}}), held);
    EXPECT_FALSE(cleared.contains("contract"));
    EXPECT_EQ(cleared["accountabilityLevel"], "guard");
}

TEST(CommitmentFieldMergeTest, ContextRewritesBothListsButNotTheRemovalMemory)
{
    const json before = {{"expectedApps", {"Mail"}}, {"expectedWebsites", {"old.com"}}, {"removedApps", {"Slack"}}};
    // The text is split on commas with empty entries dropped. In these inputs, entries containing
    // a dot become websites and the rest become apps; removedApps is not part of the edit.
    const json out = applied(fields({{"relevantContext", " Code, github.com ,, Figma, docs.google.com/x "}}), before);
    EXPECT_EQ(out["expectedApps"], json({"Code", "Figma"}));
    EXPECT_EQ(out["expectedWebsites"], json({"github.com", "docs.google.com/x"}));
    EXPECT_EQ(out["removedApps"], json({"Slack"}));

    // When nothing is left after splitting, both lists are removed rather than set to empty
    // arrays.
    const json emptied = applied(fields({{"relevantContext", " , "}}), before);
    EXPECT_FALSE(emptied.contains("expectedApps"));
    EXPECT_FALSE(emptied.contains("expectedWebsites"));
}

TEST(CommitmentFieldMergeTest, AnIncompleteFinishLineChangesNothing)
{
    const json before = {{"outcomeStatement", "Keep"}, {"firstAction", "Step"}};
    for (const char* key : {"outcomeStatement", "definitionOfDone", "minimumProgress"}) {
        // Even with other valid changes in the same edit, one blank finish-line field makes the
        // whole edit unwritable and leaves the document exactly as it was.
        const auto edit = fields({{key, " \n"}, {"firstAction", ""}, {"plannedMinutes", "30"}});
        EXPECT_FALSE(Merge::isWritable(edit)) << key;
        EXPECT_EQ(applied(edit, before), before) << key;
    }
    EXPECT_FALSE(Merge::isWritable({}));
}

TEST(CommitmentFieldMergeTest, ApplyOneSetsTheFiveTextFieldsOnly)
{
    // Every applyOne call returns nullopt on success and a sentence on refusal. outcomeStatement
    // also rewrites title, blank optional fields remove their key, a blank finish-line field is
    // refused with finishLine, and keys outside the five text fields are refused with notOneField.
    const json before = {{"outcomeStatement", "Old"}, {"title", "Old"}, {"firstAction", "Step"}, {"whyNow", "Because"}};
    const struct {
        const char* key;
        const char* value;
        std::optional<std::string> sentence;
        json after;
    } cases[] = {
        {"outcomeStatement", " New ", std::nullopt, {{"outcomeStatement", "New"}, {"title", "New"}, {"firstAction", "Step"}, {"whyNow", "Because"}}},
        {"definitionOfDone", "Sent", std::nullopt, {{"outcomeStatement", "Old"}, {"title", "Old"}, {"firstAction", "Step"}, {"whyNow", "Because"}, {"definitionOfDone", "Sent"}}},
        {"firstAction", "  ", std::nullopt, {{"outcomeStatement", "Old"}, {"title", "Old"}, {"whyNow", "Because"}}},
        {"whyNow", "", std::nullopt, {{"outcomeStatement", "Old"}, {"title", "Old"}, {"firstAction", "Step"}}},
        {"outcomeStatement", "", Merge::Sentence::finishLine, before},
        {"minimumProgress", " ", Merge::Sentence::finishLine, before},
        {"title", "New", Merge::Sentence::notOneField, before},
        {"plannedMinutes", "30", Merge::Sentence::notOneField, before},
        {"status", "", Merge::Sentence::notOneField, before},
    };
    for (const auto& c : cases) {
        json document = before;
        EXPECT_EQ(Merge::applyOne(c.key, c.value, document), c.sentence) << c.key;
        EXPECT_EQ(document, c.after) << c.key;
    }
}

TEST(CommitmentFieldMergeTest, StatusMoves)
{
    // setAside archives the commitment, lowers priority to secondary and removes evaporatedAt,
    // while planOrder and plannedDate stay.
    const json base = {{"status", "scheduled"}, {"priority", "primary"}, {"evaporatedAt", 5}, {"planOrder", 2}, {"plannedDate", "2026-01-01"}, {"x", 1}};
    json aside = base;
    Merge::setAside(aside);
    EXPECT_EQ(aside, json({{"status", "archived"}, {"priority", "secondary"}, {"planOrder", 2}, {"plannedDate", "2026-01-01"}, {"x", 1}}));

    json secondary = {{"priority", "secondary"}};
    Merge::setAside(secondary);
    // A priority that is already secondary is kept, and a missing priority is not added.
    EXPECT_EQ(secondary["priority"], "secondary");
    json noPriority = json::object();
    Merge::setAside(noPriority);
    EXPECT_FALSE(noPriority.contains("priority"));

    for (const bool hadSessions : {true, false}) {
        json back = aside;
        // putBack drops planOrder, sets the given day, and chooses progressed or draft depending
        // on whether sessions happened.
        Merge::putBack(back, "2026-03-03", hadSessions);
        EXPECT_EQ(back, json({{"status", hadSessions ? "progressed" : "draft"}, {"priority", "secondary"}, {"plannedDate", "2026-03-03"}, {"x", 1}}));
    }

    json done = base;
    // markDone sets status and completedAt, lowers priority, and keeps evaporatedAt.
    Merge::markDone(done, 1'700'000'000'123);
    EXPECT_EQ(done["status"], "completed");
    EXPECT_EQ(done["completedAt"], 1'700'000'000'123);
    EXPECT_EQ(done["priority"], "secondary");
    EXPECT_EQ(done["evaporatedAt"], 5);
    // A second markDone keeps the first completedAt.
    Merge::markDone(done, 1'800'000'000'000);
    EXPECT_EQ(done["completedAt"], 1'700'000'000'123); // the first completion stays
}

TEST(CommitmentFieldMergeTest, SameComparesValuesNotTheirSpelling)
{
    // same compares numbers by value across integer, unsigned and float, ignores object key order,
    // keeps array order, and tells null from an empty object.
    const json five = 5, fiveFloat = 5.0, fiveUnsigned = 5u, half = 5.5, text = "5";
    const json ab = json::parse(R"({"a":1,"b":[1,2]})"), ba = json::parse(R"({"b":[1,2],"a":1.0})"), reversed = json::parse(R"({"a":1,"b":[2,1]})");
    EXPECT_TRUE(Merge::same(nullptr, nullptr));
    // A null pointer equals only another null pointer.
    EXPECT_FALSE(Merge::same(&five, nullptr));
    EXPECT_TRUE(Merge::same(five, fiveFloat));
    EXPECT_TRUE(Merge::same(fiveUnsigned, five));
    EXPECT_FALSE(Merge::same(five, half));
    EXPECT_FALSE(Merge::same(five, text));
    EXPECT_TRUE(Merge::same(ab, ba));
    EXPECT_FALSE(Merge::same(ab, reversed));
    EXPECT_FALSE(Merge::same(json(nullptr), json::object()));
    const json broken = std::string("\xff");
    EXPECT_FALSE(Merge::same(broken, broken)); // cannot be written, so equals nothing
}

TEST(RelevantContextTest, SplitsOnCommasIntoAppsAndSites)
{
    // Entries are trimmed, empty entries are dropped, and each list keeps its input order; empty
    // input gives an empty Split.
    EXPECT_EQ(RelevantContext::split(" Code ,github.com,, Figma , a.b "), (RelevantContext::Split{{"Code", "Figma"}, {"github.com", "a.b"}}));
    EXPECT_EQ(RelevantContext::split(""), RelevantContext::Split{});
}
