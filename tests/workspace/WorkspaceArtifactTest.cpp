/*
 * Checks how WorkspaceArtifact reads a task text to decide whether work in a member means a new
 * document, an existing one, or neither. read tokenizes the text, finds each mention of the member
 * name and looks for the first artifact noun near it. intent applies this to the first action
 * before the definition of done. The remaining tests cover the new-document address table and the
 * seed kinds that suggest places for a first workspace.
 */
#include "workspace/model/WorkspaceArtifact.h"
#include "workspace/model/WorkspaceNewDocument.h"
#include "workspace/model/WorkspaceSeed.h"

#include <gtest/gtest.h>

using I = WorkspaceArtifactIntent;
using Kind = WorkspaceSubject::Kind;

namespace {

TEST(WorkspaceArtifactTest, ReadsTheFirstNounNearEachMentionOfTheMember)
{
    struct Case {
        const char* text;
        const char* name;
        I intent;
    };
    // A creation word near any mention wins over an earlier mention of existing work. A noun more
    // than four tokens from the name is not considered, and an empty text or name gives none.
    // Singular and plural forms match both in nouns and in the member name.
    const Case cases[] = {
        {"Start a new doc in Google Docs", "Google Docs", I::newDocument},
        {"Open the existing draft in Notion", "Notion", I::existingNamed},
        {"Notion, fix the board", "Notion", I::existingNamed},        // the noun after the name
        {"Write in Google Docs", "Google Docs", I::none},             // the first noun is the name's own
        {"Update my notes in Google Doc", "Google Docs", I::existingNamed}, // plural either way
        {"Clean up the note list in Notes", "Notes", I::existingNamed},
        {"The sheet in Numbers is done, so today in Numbers start a blank deck", "Numbers", I::newDocument}, // a later mention creates
        {"Figma: the one two three four five file", "Figma", I::none}, // the noun lies beyond four tokens
        {"", "Notion", I::none},
        {"Open the draft", "", I::none},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceArtifact::read(c.text, c.name), c.intent) << c.text;
}

TEST(WorkspaceArtifactTest, TheFirstActionDecidesBeforeTheDefinitionOfDone)
{
    const std::optional<std::string> existing = "Fix the existing draft in Notion";
    const std::optional<std::string> fresh = "A new page in Notion";
    // The first action decides when it yields an intent; the definition of done is used only when
    // the first action yields none or is empty.
    EXPECT_EQ(WorkspaceArtifact::intent("Notion", existing, fresh), I::existingNamed);
    EXPECT_EQ(WorkspaceArtifact::intent("Notion", std::string("Think in Notion"), fresh), I::newDocument);
    EXPECT_EQ(WorkspaceArtifact::intent("Notion", std::string(""), fresh), I::newDocument);
    EXPECT_EQ(WorkspaceArtifact::intent("Notion", std::nullopt, std::nullopt), I::none);
    // Tokens are lower-cased, keep non-ASCII letters, and split at punctuation and hyphens.
    EXPECT_EQ(WorkspaceArtifact::tokens("Ünïcode-2 docs,ok"), (std::vector<std::string>{"ünïcode", "2", "docs", "ok"}));
    // Occurrences are half-open token ranges; the plural "docs" matches "doc", but "docss" does
    // not.
    EXPECT_EQ(WorkspaceArtifact::occurrences({"doc"}, {"docs", "and", "doc", "docss"}),
        (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {2, 3}}));
    EXPECT_EQ(WorkspaceArtifact::artifactNouns().size(), 23u);
}

TEST(WorkspaceArtifactTest, NewDocumentPagesByHome)
{
    // The home is trimmed, lower-cased and stripped of www before lookup; a home not in the table
    // gives no address.
    EXPECT_EQ(WorkspaceNewDocument::url(" WWW.Docs.Google.com "), "https://docs.new");
    EXPECT_EQ(WorkspaceNewDocument::url("notion.so"), std::nullopt);
    EXPECT_EQ(WorkspaceNewDocument::table().size(), 4u);
}

TEST(WorkspaceArtifactTest, SeedsOfferThePlacesNotYetInTheWorkspace)
{
    ASSERT_EQ(WorkspaceSeed::kinds().size(), 6u);
    for (const auto& kind : WorkspaceSeed::kinds()) EXPECT_EQ(kind.suggests.size(), 5u) << kind.id;
    EXPECT_EQ(WorkspaceSeed::suggestions("design", {}),
        (std::vector<std::string>{"Figma", "figma.com", "Sketch", "Notion", "Slack"}));
    // A suggestion already present as a subject is dropped. Here the app subject removes only the
    // app suggestion, and the site of the same name stays.
    EXPECT_EQ(WorkspaceSeed::suggestions("design", {{Kind::app, "figma"}}),
        (std::vector<std::string>{"figma.com", "Sketch", "Notion", "Slack"}));
    // "localhost" is an app word; a site already present in any written form counts.
    EXPECT_EQ(WorkspaceSeed::suggestions("code", {{Kind::website, "localhost"}, {Kind::website, "github.com"}}),
        (std::vector<std::string>{"VS Code", "Xcode", "Terminal", "localhost"}));
    // With localhost and the editor app present as apps, both drop, and the site suggestion comes
    // back because no site subject covers it.
    EXPECT_EQ(WorkspaceSeed::suggestions("code", {{Kind::app, "localhost"}, {Kind::app, "vs code"}}),
        (std::vector<std::string>{"Xcode", "Terminal", "github.com"}));
    // Kind ids are matched exactly, case included.
    EXPECT_FALSE(WorkspaceSeed::kind("Design"));
    EXPECT_EQ(WorkspaceSeed::kind("communication")->label, "Talking to people");
    EXPECT_TRUE(WorkspaceSeed::suggestions("nope", {}).empty());
}

} // namespace
