/*
 * Tests WorkspaceLaunchCoordinator's membership checks, hide records and helper functions through
 * a CoordinatorRig, which supplies a store, a clock queue and a fake system. The live helper saves
 * an active session record and has the coordinator pick it up as unfinished from the last run.
 * isWorkspaceSite, isWorkspaceApp and mayReturnTo are then checked against that record. The static
 * helpers plannedAndOpened and didNotes are tested on their own inputs. preferredBrowser is tested
 * against the fake system's default browser and installed apps.
 */
#include "CoordinatorRig.h"

#include <gtest/gtest.h>

namespace {

class WorkspaceMembershipTest : public ::testing::Test {
protected:
    CoordinatorRig rig;

    // Saves record c1 with app x already hidden for the workspace. The coordinator only uses it
    // after unfinishedFromLastRun reports it, which the assertion checks. A failed ASSERT here
    // leaves only this helper, not the test.
    void live(std::vector<WorkspaceSubject> planned, std::vector<WorkspaceSubject> added = {}, std::vector<WorkspaceSubject> rejected = {})
    {
        ActiveWorkspaceSession record;
        record.commitmentId = "c1";
        record.plannedSubjects = std::move(planned);
        record.sessionAddedSubjects = std::move(added);
        record.rejectedSubjects = std::move(rejected);
        record.hiddenApps = {{"x", "X", HiddenApp::Reason::workspace, rig.queue.now(), false}};
        rig.store.saveActive(record);
        ASSERT_TRUE(rig.coordinator->unfinishedFromLastRun());
    }
};

WorkspaceSubject site(const std::string& key) { return {WorkspaceSubject::Kind::website, key}; }
WorkspaceSubject app(const std::string& key) { return {WorkspaceSubject::Kind::app, key}; }

TEST_F(WorkspaceMembershipTest, NoLiveRecordMeansNoMembersAndEveryAppMayReturn)
{
    // With no record, nothing is a member and every app may return. A hide recorded without a
    // record leaves the store with no active record.
    EXPECT_FALSE(rig.coordinator->isWorkspaceSite("docs.example"));
    EXPECT_FALSE(rig.coordinator->isWorkspaceApp("Notes"));
    EXPECT_TRUE(rig.coordinator->mayReturnTo("x"));
    rig.coordinator->recordEnforcementHide("x", "X");
    EXPECT_FALSE(rig.store.loadActive());
}

TEST_F(WorkspaceMembershipTest, Sites)
{
    live({site("docs.example"), site("abc"), site("www.wiki.example"), site("mail.example/inbox")}, {site("added.example"), site("gone.example")},
        {site("gone.example")});
    struct Case {
        const char* host;
        bool member;
    } cases[] = {{"www.docs.example", true}, {"eu.docs.example", true}, {"other.test", false}, {"example", true}, {"wiki.example", true},
        {"mail.example", true}, {"abc", false}, {"added.example", true}, {"gone.example", false}, {"", false}, {"www.", false}};
    for (const auto& c : cases) EXPECT_EQ(rig.coordinator->isWorkspaceSite(c.host), c.member) << c.host;
}

TEST_F(WorkspaceMembershipTest, Apps)
{
    live({app("notes"), app("vi"), app("Editor")});
    struct Case {
        const char* name;
        bool member;
    } cases[] = {{"  NOTES \n", true}, {"Notes Pro", true}, {"no", false}, {"vi", false}, {"editor", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(rig.coordinator->isWorkspaceApp(c.name), c.member) << c.name;
}

TEST_F(WorkspaceMembershipTest, EnforcementHidesAreRecordedOnce)
{
    live({app("notes")});
    // x is in the record's hidden list, so it may not return. Recording it again keeps its
    // workspace reason.
    EXPECT_FALSE(rig.coordinator->mayReturnTo("x")); // hidden by the workspace
    rig.coordinator->recordEnforcementHide("x", "X");
    EXPECT_EQ(rig.coordinator->active()->hiddenApps[0].reason, HiddenApp::Reason::workspace);
    // Recording y twice stores one entry, so the store holds x and y. y may still return, unlike
    // x.
    rig.coordinator->recordEnforcementHide("y", "Y");
    rig.coordinator->recordEnforcementHide("y", "Y");
    EXPECT_EQ(rig.store.loadActive()->hiddenApps.size(), 2u);
    EXPECT_TRUE(rig.coordinator->mayReturnTo("y"));
}

TEST_F(WorkspaceMembershipTest, PlannedAndOpenedLeaveOutRemovedAndPlannedKeys)
{
    // a is ready and b is removed. Planned keeps only a's subject, and opened takes only
    // "org.example.Notes" from a's last field, not "notes.example".
    WorkspaceMemberState a{{}, WorkspaceReadiness::ready, std::nullopt, std::nullopt, {"org.example.Notes", "notes.example"}};
    a.resource.subject = site("notes.example");
    WorkspaceMemberState b = a;
    b.readiness = WorkspaceReadiness::removed;
    b.resource.subject = app("gone");
    const auto [planned, opened] = WorkspaceLaunchCoordinator::plannedAndOpened({a, b});
    EXPECT_EQ(planned, (std::vector<WorkspaceSubject>{site("notes.example")}));
    EXPECT_EQ(opened, (std::vector<std::string>{"org.example.Notes"}));
    EXPECT_TRUE(WorkspaceLaunchCoordinator::plannedAndOpened({b}).first.empty());
}

TEST_F(WorkspaceMembershipTest, DidNotes)
{
    using Note = WorkspaceLaunchCoordinator::Note;
    // Nothing opened or put away but a count of 2 gives one put-away note with no name. One name
    // each gives one note each, opened first. All empty gives no notes.
    EXPECT_EQ(WorkspaceLaunchCoordinator::didNotes({}, {}, 2), (std::vector<Note>{{ZelkorDid::Kind::putAway, std::nullopt}}));
    EXPECT_EQ(WorkspaceLaunchCoordinator::didNotes({"Notes"}, {"Chat"}, 0),
        (std::vector<Note>{{ZelkorDid::Kind::opened, "Notes"}, {ZelkorDid::Kind::putAway, "Chat"}}));
    EXPECT_TRUE(WorkspaceLaunchCoordinator::didNotes({}, {}, 0).empty());
}

TEST_F(WorkspaceMembershipTest, PreferredBrowser)
{
    // A default that is not a browser yields nothing. After three browsers are installed,
    // SafariTechnologyPreview is chosen over the others until the default becomes the installed
    // Firefox.
    rig.system.defaultBrowser = "org.example.NotABrowser";
    EXPECT_FALSE(rig.coordinator->preferredBrowser());
    rig.system.add("org.mozilla.firefox", "Firefox", true);
    rig.system.add("com.apple.SafariTechnologyPreview", "STP", true);
    rig.system.add("com.google.Chrome", "Chrome", true);
    EXPECT_EQ(rig.coordinator->preferredBrowser(), "com.apple.SafariTechnologyPreview");
    rig.system.defaultBrowser = "org.mozilla.firefox";
    EXPECT_EQ(rig.coordinator->preferredBrowser(), "org.mozilla.firefox");
}

} // namespace
