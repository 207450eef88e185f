/*
 * Tests the three edits a commitment's workspace JSON can get: adding typed entries to the
 * expected app and website lists, removing subjects into the removed lists, and setWhere, which
 * does both at once. setWhere returns a sentence instead when the request changes nothing. Each
 * table case starts from its own copy of a document, makes one call, and compares both the
 * returned value and the whole resulting document. A stray key, or an emptied list left in place,
 * therefore fails the equality. The cases show entries matched by subject, such as a full address
 * against a bare host, while being stored as they were typed.
 */
#include "commitments/CommitmentFieldMerge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Merge = CommitmentFieldMerge;

namespace {

// Builds an app subject from a key; the removal test shows it matching stored entries regardless
// of case, removing both "Slack" and "slack".
WorkspaceSubject app(const std::string& key) { return {WorkspaceSubject::Kind::app, key}; }
WorkspaceSubject site(const std::string& key) { return {WorkspaceSubject::Kind::website, key}; }

} // namespace

TEST(CommitmentWorkspaceListsTest, AddKeepsTheTypedEntryOncePerSubject)
{
    // One row per case: the starting document, the entries in call order, whether addToWorkspace
    // reports a change, and the exact document expected afterwards.
    const struct {
        const char* name;
        json before;
        std::vector<std::string> entries;
        bool changed;
        json after;
    } cases[] = {
        {"case-only twins add the first", json::object(), {" Xcode ", "xcode"}, true, {{"expectedApps", {"Xcode"}}}},
        {"a full address of a known host", {{"expectedWebsites", {"github.com"}}}, {"https://www.github.com/a?b"}, false, {{"expectedWebsites", {"github.com"}}}},
        {"a site stays as typed", json::object(), {"https://docs.google.com/x"}, true, {{"expectedWebsites", {"https://docs.google.com/x"}}}},
        {"blanks and punctuation name nothing", {{"removedApps", {"Slack"}}}, {"  ", "!!", "-"}, false, {{"removedApps", {"Slack"}}}},
        {"adding back forgets the removal", {{"removedApps", {"Slack", "Mail"}}, {"removedWebsites", {"news.com"}}}, {"slack", "www.news.com"}, true,
            {{"expectedApps", {"slack"}}, {"expectedWebsites", {"www.news.com"}}, {"removedApps", {"Mail"}}}},
    };
    // Each case works on a fresh copy of its starting document, so edits never leak between rows;
    // the name is streamed so a failure says which row broke.
    for (const auto& c : cases) {
        json document = c.before;
        EXPECT_EQ(Merge::addToWorkspace(c.entries, document), c.changed) << c.name;
        EXPECT_EQ(document, c.after) << c.name;
    }
}

TEST(CommitmentWorkspaceListsTest, RemoveTakesEveryEntryOfASubjectAndRemembersIt)
{
    // Two of the app entries are the same subject in different case, and "other" is a key the
    // merge must leave untouched.
    json document = {{"expectedApps", {"Slack", "Code", "slack"}}, {"expectedWebsites", {"https://github.com/x"}}, {"other", 1}};
    // The app goes in both spellings and the site goes by its host even though it was stored as a
    // full address. The emptied expectedWebsites key disappears, and the site is remembered as it
    // was stored.
    EXPECT_TRUE(Merge::removeFromWorkspace({app("slack"), site("github.com")}, document));
    EXPECT_EQ(document, json({{"expectedApps", {"Code"}}, {"removedApps", {"slack"}}, {"removedWebsites", {"https://github.com/x"}}, {"other", 1}}));

    // Removing an absent subject, or passing no subjects, reports false and must leave the
    // document equal to this snapshot.
    const json before = document;
    EXPECT_FALSE(Merge::removeFromWorkspace({app("figma")}, document));
    EXPECT_FALSE(Merge::removeFromWorkspace({}, document));
    EXPECT_EQ(document, before);

    // The memory keeps the newest 24.
    json full = {{"expectedApps", {"App 25"}}};
    // Fills the memory to exactly 24 entries, with "App 1" the oldest at the front, before a 25th
    // removal arrives.
    for (int i = 1; i <= 24; ++i) full["removedApps"].push_back("App " + std::to_string(i));
    EXPECT_TRUE(Merge::removeFromWorkspace({app("app 25")}, full));
    ASSERT_EQ(full["removedApps"].size(), 24u);
    // The oldest, "App 1", is pushed out of the front. The new one is appended as it was stored,
    // "App 25", not as the key "app 25" that was passed.
    EXPECT_EQ(full["removedApps"].front(), "App 2");
    EXPECT_EQ(full["removedApps"].back(), "App 25");
    // With its only entry gone, expectedApps is dropped rather than left as an empty array.
    EXPECT_FALSE(full.contains("expectedApps"));
}

TEST(CommitmentWorkspaceListsTest, SetWhere)
{
    // Every row starts from this base. In each row that returns a sentence, the expected document
    // is base itself, so those calls must not touch it.
    const json base = {{"expectedApps", {"Code"}}, {"expectedWebsites", {"github.com"}}, {"removedApps", {"Figma"}}};
    const struct {
        const char* name;
        std::vector<std::string> add;
        std::vector<std::string> remove;
        std::optional<std::string> sentence;
        json after;
    } cases[] = {
        {"adds and removes, forgetting removals", {"Figma", "docs.google.com"}, {"github.com"}, std::nullopt,
            {{"expectedApps", {"Code", "Figma"}}, {"expectedWebsites", {"docs.google.com"}}}},
        {"only risky sites", {"bet365.com", " bet365.com "}, {}, Merge::Sentence::staysBlocked, base},
        {"a risky site twice is still only risky", {"bet365.com", "bet365.com"}, {}, Merge::Sentence::staysBlocked, base},
        {"risky ones are left out of the rest", {"bet365.com", "Notes"}, {}, std::nullopt,
            {{"expectedApps", {"Code", "Notes"}}, {"expectedWebsites", {"github.com"}}, {"removedApps", {"Figma"}}}},
        {"what is there already", {"code", "https://github.com"}, {}, Merge::Sentence::alreadySet, base},
        {"nothing asked", {}, {}, Merge::Sentence::alreadySet, base},
        {"removing what is not there", {}, {"Slack"}, Merge::Sentence::alreadySet, base},
        {"removals are not remembered", {}, {"code", "github.com"}, std::nullopt, {{"removedApps", {"Figma"}}}},
    };
    // In these rows adding an app forgets its earlier removal, while removing does not record
    // anything in the removed lists. That is why the first row ends with no removed keys at all.
    // Risky sites are never added: a row made only of them yields staysBlocked, while a risky one
    // beside a normal entry is left out and the rest goes in.
    for (const auto& c : cases) {
        json document = base;
        EXPECT_EQ(Merge::setWhere(c.add, c.remove, document), c.sentence) << c.name;
        EXPECT_EQ(document, c.after) << c.name;
    }
    // riskyEntries returns flagged entries exactly as given, leading space included. Here only the
    // full domain is flagged, not the bare name in other case, the ordinary host or the single
    // word.
    EXPECT_EQ(Merge::riskyEntries({"Bet365", " bet365.com", "github.com", "casino"}), (std::vector<std::string>{" bet365.com"}));
}
