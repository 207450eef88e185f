/*
 * Checks CoachWorkspace::build, which makes a workspace from an optional name and free-text
 * entries, using an app catalog, a fixed time and an id maker. The tests cover blank input, how
 * each entry becomes a website or app resource at most once, and the cap on how many resources are
 * kept.
 */
#include "coach/CoachWorkspace.h"

#include <gtest/gtest.h>

namespace {

const std::vector<CatalogApp> kCatalog = {{"org.gnome.TextEditor", "Text Editor", true}, {"com.figma.Desktop", "Figma", false}};
// A fixed instant, so the created, updated and last-used times can be compared exactly.
const WallTime kCoachNow = WallTime(std::chrono::seconds(1'800'000'000));

// Hands out "ID-1", "ID-2" and so on; the lambda captures this, so an Ids must outlive every call
// of the function it makes.
struct Ids {
    int next = 0;
    std::function<std::string()> maker()
    {
        return [this] { return "ID-" + std::to_string(++next); };
    }
};

TEST(CoachWorkspaceTest, EmptyAndBlankEntriesStillMakeAWorkspace)
{
    Ids ids;
    // Whitespace-only entries make no resource, but the workspace still takes the first id,
    // version 1, an empty name for nullopt, now for all three times and a use count of zero.
    const auto workspace = CoachWorkspace::build(std::nullopt, {"  ", "\n"}, kCatalog, kCoachNow, ids.maker());
    EXPECT_EQ(workspace.id, "ID-1");
    EXPECT_EQ(workspace.version, 1);
    EXPECT_EQ(workspace.name, "");
    EXPECT_TRUE(workspace.resources.empty());
    EXPECT_EQ(workspace.createdAt, kCoachNow);
    EXPECT_EQ(workspace.updatedAt, kCoachNow);
    EXPECT_EQ(workspace.lastUsedAt, kCoachNow);
    EXPECT_EQ(workspace.useCount, 0);
    EXPECT_FALSE(workspace.pendingMembers);
}

TEST(CoachWorkspaceTest, EachEntryBecomesItsResourceOnce)
{
    Ids ids;
    const auto workspace = CoachWorkspace::build("Writing",
        {"!!!", "..", " GitHub.com/foo ", "www.github.com/BAR", "text editor", "Text Editor", "figma", "notion", "Zzword", "ftp://files.example.com"},
        kCatalog, kCoachNow, ids.maker());
    EXPECT_EQ(workspace.name, "Writing");
    struct Row {
        WorkspaceSubject::Kind kind;
        std::string key;
        std::string display;
        std::optional<std::string> bundleId;
        std::optional<std::string> url;
        WorkspaceResourceSource source;
    };
    using K = WorkspaceSubject::Kind;
    using S = WorkspaceResourceSource;
    // Catalog matches and the website count as current resources; unmatched words become
    // user-selected apps with no bundle id, keyed in lower case and shown as typed.
    const std::vector<Row> expected = {
        {K::website, "github.com", "github.com", std::nullopt, "https://github.com/foo", S::currentResource},
        {K::app, "text editor", "Text Editor", "org.gnome.TextEditor", std::nullopt, S::currentResource},
        {K::app, "figma", "Figma", "com.figma.Desktop", std::nullopt, S::currentResource}, // an app and a web home: the app
        {K::app, "notion", "notion", std::nullopt, std::nullopt, S::userSelected}, // a web home only
        {K::app, "zzword", "Zzword", std::nullopt, std::nullopt, S::userSelected},
    };
    ASSERT_EQ(workspace.resources.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& r = workspace.resources[i];
        EXPECT_EQ(r.subject, (WorkspaceSubject{expected[i].kind, expected[i].key})) << i;
        EXPECT_EQ(r.displayName, expected[i].display) << i;
        EXPECT_EQ(r.bundleId, expected[i].bundleId) << i;
        EXPECT_EQ(r.launchURL, expected[i].url) << i;
        EXPECT_EQ(r.source, expected[i].source) << i;
        EXPECT_EQ(r.createdAt, kCoachNow) << i;
        EXPECT_FALSE(r.id.empty()) << i;
    }
    // The semantic entry keeps the cleaned text, the host for a website and the original casing
    // for a plain word.
    EXPECT_EQ(workspace.resources[0].semanticEntry, "github.com");
    EXPECT_EQ(workspace.resources[4].semanticEntry, "Zzword");
}

TEST(CoachWorkspaceTest, KeepsTheFirstTwentyFourKeptResources)
{
    // The two leading entries are dropped, so the cap counts only kept resources: word0 through
    // word23 fill it and word24 onward are left out.
    std::vector<std::string> entries{"ftp://files.example.com", "!!"};
    for (int i = 0; i < 30; ++i) entries.push_back("word" + std::to_string(i));
    Ids ids;
    const auto workspace = CoachWorkspace::build("Many", entries, kCatalog, kCoachNow, ids.maker());
    ASSERT_EQ(workspace.resources.size(), CoachWorkspace::kMaxResources);
    EXPECT_EQ(workspace.resources.front().displayName, "word0");
    EXPECT_EQ(workspace.resources.back().displayName, "word23");
}

} // namespace
