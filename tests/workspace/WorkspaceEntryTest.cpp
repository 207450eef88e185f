/*
 * Checks two functions of WorkspaceEntry against one fixed app catalog. suggestions turns typed
 * text, the current tab's host and the subjects already present into an ordered, capped list of
 * rows. resolve turns a committed entry into a Resolution. Both tests are table-driven: every case
 * goes through the same call, and the typed text is streamed into the failure message so a failing
 * row names itself.
 */
#include "workspace/model/WorkspaceEntry.h"

#include <gtest/gtest.h>

using Kind = WorkspaceSubject::Kind;
using Suggestion = WorkspaceEntry::Suggestion;
using Resolution = WorkspaceEntry::Resolution;

namespace {

// Built once on first call and returned by reference, so every case and both tests see the same
// seven apps in the same order. This order is not the expected ranking; the cases check ranking
// themselves.
const std::vector<CatalogApp>& catalog()
{
    static const std::vector<CatalogApp> apps{
        {"com.tinyspeck.slackmacgap", "Slack", false},
        {"com.figma.Desktop", "Figma", false},
        {"x.plus", "Notes Plus", false},
        {"x.notesy", "Notesy", true},
        {"x.notes", "Notes", false},
        {"com.halvek.qel.desktop", "Notes Zelkor", true},
        {"com.apple.finder", "Finder", true},
    };
    return apps;
}

// Keeps only the labels, in order, so each case compares plain strings and still checks the
// ranking.
std::vector<std::string> labels(const std::vector<Suggestion>& list)
{
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.label);
    return out;
}

TEST(WorkspaceEntryTest, SuggestionsComeFromAppsThenTheTabThenWebApps)
{
    // Expected first row for "slack": both strings are "Slack" and it is installed under the
    // catalog's bundle id. id() is checked below to join the two strings with a bar.
    const WorkspaceEntry::Suggestion slack{"Slack", "Slack", Suggestion::Installed{"com.tinyspeck.slackmacgap", false}};
    struct Case {
        const char* typed;
        std::optional<std::string> tab;
        std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> present;
        std::vector<std::string> labels;
    };
    // Traces: " sla " is trimmed and gives the app and then its web row. With the slack app
    // already present, only the web row is left. For "git" with tab github.com, the tab's host
    // comes first; once github.com is present as a website, both the tab row and its web row drop
    // out.
    const Case cases[] = {
        {"s", std::nullopt, {}, {}},
        {" sla ", std::nullopt, {}, {"Slack", "app.slack.com"}},
        {"sla", std::nullopt, {{Kind::app, "slack"}}, {"app.slack.com"}},
        // Exact name first, then running, then by name; this program and the surfaces never.
        {"notes", std::nullopt, {}, {"Notes", "Notesy", "Notes Plus"}},
        {"git", std::string("github.com"), {}, {"github.com", "gitlab.com"}},
        {"git", std::string("github.com"), {{Kind::website, "github.com"}}, {"gitlab.com"}},
        {"github.c", std::string("github.com"), {}, {"github.com"}}, // the tab and a web row share one host
        {"googled", std::nullopt, {}, {"docs.google.com", "drive.google.com"}}, // one per home
        {"goo", std::nullopt, {}, {"docs.google.com", "meet.google.com", "drive.google.com", "gemini.google.com"}}, // shorter words first, limit 4
        {"fi", std::nullopt, {}, {"Figma", "figma.com"}},
    };
    // Every case uses the editor's own limit, so the "goo" row also checks that the cut falls
    // after four.
    for (const auto& c : cases)
        EXPECT_EQ(labels(WorkspaceEntry::suggestions(c.typed, catalog(), c.tab, c.present, WorkspaceEntry::kEditorLimit)), c.labels)
            << c.typed;
    // A direct call with limit 4 compares the whole first row, not just its label, and checks that
    // the second row is a web suggestion.
    const auto first = WorkspaceEntry::suggestions("slack", catalog(), std::nullopt, {}, 4);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], slack);
    EXPECT_EQ(first[0].id(), "Slack|Slack");
    EXPECT_TRUE(std::holds_alternative<Suggestion::Web>(first[1].kind));
}

TEST(WorkspaceEntryTest, ResolvingACommittedEntry)
{
    const CatalogApp slack{"com.tinyspeck.slackmacgap", "Slack", false};
    const CatalogApp figma{"com.figma.Desktop", "Figma", false};
    struct Case {
        const char* entry;
        Resolution resolution;
    };
    // " Slack " is trimmed and is ambiguous between the installed app and app.slack.com. "Slack
    // app" picks the installed app alone. "Finder" and the empty entry both expect a
    // default-constructed Resolution.
    const Case cases[] = {
        {"figma.com", {Resolution::Kind::site, std::nullopt, "figma.com"}},
        {" Slack ", {Resolution::Kind::ambiguous, slack, "app.slack.com"}},
        {"Slack app", {Resolution::Kind::installed, slack, std::nullopt}},
        {"Notes", {Resolution::Kind::installed, CatalogApp{"x.notes", "Notes", false}, std::nullopt}},
        {"notion", {Resolution::Kind::web, std::nullopt, "notion.so"}},
        {"Finder", {}},
        {"", {}},
        {"figma", {Resolution::Kind::ambiguous, figma, "figma.com"}},
    };
    // Compares the whole Resolution: kind, app and site together.
    for (const auto& c : cases) EXPECT_EQ(WorkspaceEntry::resolve(c.entry, catalog()), c.resolution) << c.entry;
}

} // namespace
