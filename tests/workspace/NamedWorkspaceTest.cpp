/*
 * Checks NamedWorkspace's display name and its JSON round trip, and how NamedWorkspaceMatch picks
 * the best saved workspace or provisional shape for a plan of subjects. The helpers build members
 * from entry text through WorkspaceSubject::ofEntry, so apps and sites are told apart the same way
 * the code under test tells them apart. Each workspace also gets a last-used day so recency can be
 * compared.
 */
#include "workspace/model/NamedWorkspaceMatch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Kind = WorkspaceSubject::Kind;

namespace {

// Days count from a fixed offset past the clock's epoch, so small n give distinct, ordered times.
WallTime day(int n) { return WallTime{} + std::chrono::days(20000 + n); }

WorkspaceLaunchResource member(const char* key, const char* displayName = "")
{
    WorkspaceLaunchResource resource;
    resource.id = key;
    // The result is dereferenced without a check, so every key passed here must name something.
    resource.subject = *WorkspaceSubject::ofEntry(key);
    resource.displayName = displayName;
    resource.semanticEntry = key;
    return resource;
}

NamedWorkspace workspace(const char* id, std::vector<const char*> keys, int usedOn,
    std::vector<std::string> fingerprints = {})
{
    NamedWorkspace w;
    w.id = id;
    for (const char* key : keys) w.resources.push_back(member(key));
    w.lastUsedAt = day(usedOn);
    w.fingerprints = std::move(fingerprints);
    return w;
}

std::vector<WorkspaceSubject> plan(std::vector<const char*> keys)
{
    std::vector<WorkspaceSubject> out;
    for (const char* key : keys) out.push_back(*WorkspaceSubject::ofEntry(key));
    return out;
}

} // namespace

TEST(NamedWorkspaceTest, DisplayName)
{
    NamedWorkspace w;
    w.name = "  Thesis \n";
    // The display name is the trimmed name. A blank name falls back to a text built from the
    // member's trimmed display name, and to a generic text when that is blank too.
    EXPECT_EQ(w.displayName(), "Thesis");
    w.name = "   ";
    EXPECT_EQ(w.displayName(), "Your usual setup");
    w.resources = {member("xcode", " Xcode ")};
    EXPECT_EQ(w.displayName(), "Your Xcode setup");
    w.resources = {member("xcode", "  ")};
    EXPECT_EQ(w.displayName(), "Your usual setup");
}

TEST(NamedWorkspaceTest, Json)
{
    NamedWorkspace w = workspace("W1", {"xcode", "github.com"}, 1, {"app:xcode|website:github.com"});
    w.createdAt = w.updatedAt = day(0);
    const auto written = json(w);
    // Optional fields left unset are not written at all.
    EXPECT_FALSE(written.contains("pendingMembers"));
    EXPECT_FALSE(written.contains("preferredBrowserBundleId"));
    EXPECT_EQ(written.get<NamedWorkspace>(), w);

    w.pendingMembers = std::map<std::string, std::int64_t>{}; // an empty map is left out
    EXPECT_FALSE(json(w).contains("pendingMembers"));
    w.pendingMembers = {{{"app:slack", 1}}};
    w.preferredBrowserBundleId = "org.mozilla.firefox";
    EXPECT_EQ(json(w).get<NamedWorkspace>(), w);

    // Each of these keys is required: dropping any one of them makes reading throw
    // json::exception.
    for (const char* key : {"useCount", "fingerprints", "lastUsedAt", "name", "destinations"}) {
        auto broken = written;
        broken.erase(key);
        EXPECT_THROW(broken.get<NamedWorkspace>(), json::exception) << key;
    }

    ProvisionalWorkspaceShape shape{1, "P1", {"app:xcode"}, {member("xcode")}, {{"xcode", "https://a.com/"}}, day(1),
        day(2), 3};
    EXPECT_EQ(json(shape).get<ProvisionalWorkspaceShape>(), shape);
    auto noCount = json(shape);
    noCount.erase("seenCount");
    // The shape's seen count is required, so reading without it throws.
    EXPECT_THROW(noCount.get<ProvisionalWorkspaceShape>(), json::exception);
}

TEST(NamedWorkspaceTest, Match)
{
    const auto fp = [](const char* f) { return std::vector<std::string>{f}; };
    struct Case {
        const char* name;
        std::string fingerprint;
        std::vector<WorkspaceSubject> subjects;
        std::vector<NamedWorkspace> candidates;
        std::optional<std::string> expected;
    };
    // A matching non-empty fingerprint decides before any overlap counts, and the earliest such
    // candidate wins. Otherwise the candidate sharing the most distinct subjects wins, provided it
    // shares at least two, then the one used more recently, then the earlier in the list. Entries
    // differing only in case give one subject, so the app entered twice shares just one subject
    // and matches nothing.
    const Case cases[] = {
        {"fingerprint wins over more overlap", "F", plan({"a.com", "b.com", "c.com"}),
            {workspace("A", {"a.com", "b.com", "c.com"}, 9), workspace("B", {"z.com"}, 1, fp("F"))}, "B"},
        {"earlier of two fingerprints", "F", {}, {workspace("A", {}, 1, fp("F")), workspace("B", {}, 9, fp("F"))}, "A"},
        {"empty fingerprint never matches", "", plan({"a.com"}), {workspace("A", {"a.com"}, 1, fp(""))}, std::nullopt},
        {"the same app twice is one subject", "", plan({"xcode", "Xcode"}), {workspace("A", {"xcode", "b.com"}, 1)},
            std::nullopt},
        {"one shared subject never matches", "", plan({"a.com", "b.com"}), {workspace("A", {"a.com", "z.com"}, 1)},
            std::nullopt},
        {"more shared beats more recent", "", plan({"a.com", "b.com", "c.com"}),
            {workspace("B", {"a.com", "b.com"}, 30), workspace("A", {"a.com", "b.com", "c.com"}, 1)}, "A"},
        {"tie goes to the more recent", "", plan({"a.com", "b.com"}),
            {workspace("A", {"a.com", "b.com"}, 1), workspace("B", {"b.com", "a.com"}, 2)}, "B"},
        {"full tie goes to the earlier", "", plan({"a.com", "b.com"}),
            {workspace("A", {"a.com", "b.com"}, 1), workspace("B", {"a.com", "b.com"}, 1)}, "A"},
        {"unknown fingerprint falls back to overlap", "G", plan({"a.com", "b.com"}),
            {workspace("A", {"a.com", "b.com"}, 1, fp("F"))}, "A"},
    };
    for (const auto& t : cases) {
        const auto found = NamedWorkspaceMatch::best(t.fingerprint, t.subjects, t.candidates);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, t.expected) << t.name;
    }

    // Shapes use their last sighting for recency.
    ProvisionalWorkspaceShape older{1, "old", {}, {member("a.com"), member("b.com")}, {}, day(0), day(1), 1};
    // Same members and first sighting, but seen later, so only the last sighting separates the two
    // shapes.
    ProvisionalWorkspaceShape newer = older;
    newer.id = "new";
    newer.lastSeenAt = day(5);
    EXPECT_EQ(NamedWorkspaceMatch::bestShape("", plan({"a.com", "b.com"}), {older, newer})->id, "new");
}
