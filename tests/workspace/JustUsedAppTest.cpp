/*
 * Checks when a just-used app is offered for adding to a workspace, what launch resource an
 * accepted offer becomes, and how work the user removed is kept out of later lists. The suggestion
 * test builds one existing member row with the state helper, then feeds each case's bundle id, app
 * name and own id to JustUsedApp::suggest with a fake browser catalog. The removal test calls
 * WorkspaceTruth::withoutRemoved on plain app and site texts, then WorkspaceTruth::removedFromWork
 * on resource rows.
 */
#include "FakeBrowserCatalog.h"
#include "judgement/WorkspaceTruth.h"
#include "workspace/launch/JustUsedApp.h"
#include "workspace/launch/RemovedFromWork.h"

#include <gtest/gtest.h>

using Kind = WorkspaceSubject::Kind;

namespace {

// Builds a row whose id is the key with an R- prefix and whose subject key, display name and entry
// text are all the key. It has the given bundle id, no launch URL, a user-selected source and a
// default creation time; readiness defaults to ready, so only the removal rows pass it.
WorkspaceResourceState state(Kind kind, const std::string& key, std::optional<std::string> bundle,
    WorkspaceReadiness readiness = WorkspaceReadiness::ready)
{
    WorkspaceResourceState s;
    s.resource = {"R-" + key, {kind, key}, key, key, std::move(bundle), std::nullopt, WorkspaceResourceSource::userSelected, {}};
    s.readiness = readiness;
    return s;
}

TEST(JustUsedAppTest, SuggestsOnlyAnOrdinaryAppThatIsNotYetAMember)
{
    const FakeBrowserCatalog browsers;
    // The one member is stored with an upper-case bundle id, so the "member in another case" row
    // shows that membership is matched without regard to case.
    const std::vector<WorkspaceResourceState> states{state(Kind::app, "slack", "COM.tinyspeck.SlackMacGap")};
    struct Case {
        const char* name;
        std::optional<std::string> bundle;
        std::optional<std::string> appName;
        std::optional<std::string> own;
        std::optional<JustUsedApp> suggestion;
    };
    // Only the first row yields a suggestion, with its name trimmed of spaces and the newline.
    // Every other row is rejected for one of these reasons: the program's own id in any case (even
    // when no own id is passed), a browser the fake catalog knows, a system surface, an existing
    // member, a blank or missing name, or an empty id.
    const Case cases[] = {
        {"kept, name trimmed", "com.figma.Desktop", " Figma \n", "com.halvek.qel.desktop", JustUsedApp{"com.figma.Desktop", "Figma"}},
        {"own id in another case", "COM.HALVEK.QEL.DESKTOP", "Zelkor", "com.halvek.qel.desktop", std::nullopt},
        {"own id without ownBundle", "com.halvek.qel.desktop", "Zelkor", std::nullopt, std::nullopt},
        {"a browser", "com.google.Chrome", "Chrome", std::nullopt, std::nullopt},
        {"a surface", "com.apple.finder", "Finder", std::nullopt, std::nullopt},
        {"a member in another case", "com.tinyspeck.slackmacgap", "Slack", std::nullopt, std::nullopt},
        {"a blank name", "com.figma.Desktop", "  ", std::nullopt, std::nullopt},
        {"no name", "com.figma.Desktop", std::nullopt, std::nullopt, std::nullopt},
        {"no id", "", "Figma", std::nullopt, std::nullopt},
    };
    // The case name is streamed into each failure so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(JustUsedApp::suggest(c.bundle, c.appName, c.own, states, browsers), c.suggestion) << c.name;
}

TEST(JustUsedAppTest, ResourceIsAnAppPickedByTheUser)
{
    const auto newId = [] { return std::string("ID"); };
    // Any fixed time works here; the test only checks that it is copied into the resource's
    // creation time.
    const WallTime now = WallTime{} + std::chrono::seconds(1'800'000'000);
    const auto made = JustUsedApp{"com.figma.Desktop", "Figma Beta"}.resource(now, newId);
    ASSERT_TRUE(made);
    // The display name and entry text keep the name as given, while the subject key is its
    // lower-cased form; the id comes from the passed generator.
    EXPECT_EQ(*made, (WorkspaceLaunchResource{"ID", {Kind::app, "figma beta"}, "Figma Beta", "Figma Beta", "com.figma.Desktop",
                         std::nullopt, WorkspaceResourceSource::userSelected, now}));
    // A dotted name reads as a site rather than an app, so no app resource is made from it.
    EXPECT_FALSE((JustUsedApp{"org.nodejs", "Node.js"}.resource(now, newId)));
    // A name of punctuation alone names nothing, so no resource is made.
    EXPECT_FALSE((JustUsedApp{"x", "--"}.resource(now, newId)));
}

TEST(JustUsedAppTest, WorkRemovedByTheUserStaysOut)
{
    struct Case {
        const char* name;
        std::vector<std::string> apps, sites;
        std::vector<WorkspaceSubject> removed;
        std::vector<std::string> keptApps, keptSites;
    };
    // "!!" survives because it names nothing, so no removed subject can match it. A full address
    // with a www prefix, mixed case and a path reduces to its bare lower-cased host before
    // matching. A site text without a dot is matched as an app, and a dotted app text as a site,
    // so the list a text arrives in does not decide its kind.
    const Case cases[] = {
        {"nothing removed", {" A ", "!!"}, {"x"}, {}, {" A ", "!!"}, {"x"}},
        {"an app by its trimmed lower-cased text", {"  Slack ", "Figma", "!!"}, {}, {{Kind::app, "slack"}}, {"Figma", "!!"}, {}},
        {"a site by its host key", {}, {"https://www.GitHub.com/a/b", "docs.rs"}, {{Kind::website, "github.com"}}, {},
            {"docs.rs"}},
        {"a site without a dot reads as an app", {}, {"notion", "Notion app"}, {{Kind::app, "notion"}}, {}, {"Notion app"}},
        {"a dotted app text is a site", {"figma.com"}, {}, {{Kind::website, "figma.com"}}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto [apps, sites] = WorkspaceTruth::withoutRemoved(c.apps, c.sites, c.removed);
        EXPECT_EQ(apps, c.keptApps) << c.name;
        EXPECT_EQ(sites, c.keptSites) << c.name;
    }

    const WorkspaceSubject slack{Kind::app, "slack"};
    const WorkspaceSubject docs{Kind::website, "docs.rs"};
    // The rows are a removed member, a ready member, a removed row whose subject is not among the
    // current ones, and a second removed row for the same app with another bundle id.
    const std::vector<WorkspaceResourceState> rows{state(Kind::app, "slack", std::nullopt, WorkspaceReadiness::removed),
        state(Kind::website, "docs.rs", std::nullopt, WorkspaceReadiness::ready),
        state(Kind::app, "added in sheet", std::nullopt, WorkspaceReadiness::removed),
        state(Kind::app, "slack", "x", WorkspaceReadiness::removed)};
    // Only current subjects whose rows are marked removed come back, each once despite the
    // duplicate row; the site is left out because its row is ready.
    EXPECT_EQ(WorkspaceTruth::removedFromWork(rows, {slack, docs}), (std::vector<WorkspaceSubject>{slack}));
    // With no current subjects, nothing counts as removed.
    EXPECT_TRUE(WorkspaceTruth::removedFromWork(rows, {}).empty());
}

} // namespace
