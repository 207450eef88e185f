/*
 * Tests CommitmentPatch, which inverse builds from a before and after document as values to
 * restore plus keys to remove. apply writes the values first and removes the keys last. The last
 * test runs each CommitmentFieldMerge edit on a copy and checks that applying its inverse brings
 * back a document that same accepts as equal.
 */
#include "commitments/CommitmentFieldMerge.h"
#include "commitments/CommitmentPatch.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

// inverse compares by value, so 30 against 30.0 gives nothing. A key that was added is listed for
// removal, a key that was changed or removed is restored with its before value, and a reordered
// array counts as changed.
TEST(CommitmentPatchTest, InverseNamesOnlyWhatChanged)
{
    const json base = {{"title", "T"}, {"plannedMinutes", 30}, {"contract", {{"witnessName", "Ana"}}}, {"expectedApps", {"Code", "Mail"}}};
    json added = base;
    added["firstAction"] = "Open";
    json lengthened = base;
    lengthened["plannedMinutes"] = 45;
    json uncontracted = base;
    uncontracted.erase("contract");
    json reordered = base;
    reordered["expectedApps"] = {"Mail", "Code"};
    json respelled = base;
    respelled["plannedMinutes"] = 30.0;

    EXPECT_TRUE(CommitmentPatch::inverse(base, base).empty());
    EXPECT_TRUE(CommitmentPatch::inverse(base, respelled).empty());
    EXPECT_EQ(CommitmentPatch::inverse(base, added), (CommitmentPatch{{}, {"firstAction"}}));
    EXPECT_EQ(CommitmentPatch::inverse(base, lengthened), (CommitmentPatch{{{"plannedMinutes", 30}}, {}}));
    EXPECT_EQ(CommitmentPatch::inverse(base, uncontracted), (CommitmentPatch{{{"contract", {{"witnessName", "Ana"}}}}, {}}));
    EXPECT_EQ(CommitmentPatch::inverse(base, reordered), (CommitmentPatch{{{"expectedApps", {"Code", "Mail"}}}, {}}));
}

TEST(CommitmentPatchTest, KeysAreSortedAndApplyRemovesLast)
{
    const CommitmentPatch patch{{{"title", "T"}, {"definitionOfDone", "D"}, {"whyNow", "W"}}, {"whyNow", "absent"}};
    // keys merges the restored and removed names into one sorted list, keeping duplicates, so
    // whyNow appears twice.
    EXPECT_EQ(patch.keys(), (std::vector<std::string>{"absent", "definitionOfDone", "title", "whyNow", "whyNow"}));
    json document = {{"whyNow", "old"}, {"other", 1}};
    // Removal runs after the values are set, so whyNow is written as W and then erased. Removing
    // the missing key "absent" is harmless, and "other" is untouched.
    patch.apply(document);
    EXPECT_EQ(document, json({{"title", "T"}, {"definitionOfDone", "D"}, {"other", 1}}));
}

TEST(CommitmentPatchTest, InverseUndoesEveryEdit)
{
    using Merge = CommitmentFieldMerge;
    // Each edit below changes fields that exist here, such as priority, planOrder and
    // evaporatedAt, so every kind of change is undone.
    const json before = {{"outcomeStatement", "Old"}, {"title", "Old"}, {"definitionOfDone", "D"}, {"minimumProgress", "M"}, {"whyNow", "Now"},
        {"plannedMinutes", 30}, {"priority", "primary"}, {"status", "scheduled"}, {"evaporatedAt", 1}, {"planOrder", 0}, {"keep", {{"a", 1}}}};
    const std::vector<std::function<void(json&)>> edits = {
        [](json& d) { Merge::apply({{"outcomeStatement", "New"}, {"definitionOfDone", "D2"}, {"minimumProgress", "M"}, {"firstAction", "Go"},
                                       {"plannedMinutes", "500"}, {"witnessName", "Ana"}, {"relevantContext", "Code, github.com"}},
                          d); },
        [](json& d) { Merge::applyOne("whyNow", "", d); },
        [](json& d) { Merge::setAside(d); },
        [](json& d) { Merge::putBack(d, "2026-03-03", true); },
        [](json& d) { Merge::markDone(d, 99); },
        [](json& d) { d["plannedMinutes"] = 30.0; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        json after = before;
        edits[i](after);
        json undone = after;
        CommitmentPatch::inverse(before, after).apply(undone);
        // The respelling edit leaves 30.0 in place because inverse ignores it, so the check must
        // compare by value.
        EXPECT_TRUE(Merge::same(undone, before)) << "edit " << i << ": " << undone.dump();
    }
}
