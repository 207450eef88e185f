/*
 * Tests how the coordinator learns workspaces across starts, using a CoordinatorRig with three
 * installed apps and numbered ids. rememberStart first keeps a start's shape as provisional, then
 * promotes it to a named workspace on the second sighting. Later starts with a chosen workspace
 * teach it new members and fingerprints. The static helpers promotable and learn are tested
 * directly on built inputs. Recipes are checked through remember, rememberDestination and the
 * removed-from-work pair, each keyed by fingerprint or commitment id in the store.
 */
#include "CoordinatorRig.h"

#include <gtest/gtest.h>

namespace {

class WorkspaceMemoryTest : public ::testing::Test {
protected:
    CoordinatorRig rig;
    int ids = 0;
    // Yields "N1", "N2" and so on, one per call, for any new record.
    std::function<std::string()> newId = [this] { return "N" + std::to_string(++ids); };

    void SetUp() override
    {
        rig.system.add("org.example.Notes", "Notes", false);
        rig.system.add("org.example.Editor", "Editor", false);
        rig.system.add("org.example.Chat", "Chat", false);
    }

    // Moves the clock 60 seconds before each start, so firstSeenAt and later times differ between
    // starts.
    std::optional<NamedWorkspace> start(const WorkspacePreflight& preflight, const std::optional<NamedWorkspace>& chosen = std::nullopt)
    {
        rig.queue.advanceBy(Seconds(60));
        return rig.coordinator->rememberStart(preflight, std::nullopt, chosen, newId);
    }
};

TEST_F(WorkspaceMemoryTest, AShapeSeenTwiceBecomesAWorkspace)
{
    const auto preflight = rig.plan({"notes", "editor"}, {});
    EXPECT_FALSE(start(preflight));
    ASSERT_EQ(rig.store.provisionalShapes().size(), 1u);
    const auto firstSeen = rig.store.provisionalShapes()[0].firstSeenAt;

    // The second start of the same shape returns a workspace with useCount 2 and no name, dated
    // from the first sighting, and the provisional shape is gone.
    const auto promoted = start(preflight);
    ASSERT_TRUE(promoted);
    EXPECT_EQ(promoted->useCount, 2);
    EXPECT_TRUE(promoted->name.empty());
    EXPECT_EQ(promoted->createdAt, firstSeen);
    EXPECT_EQ(promoted->resources.size(), 2u);
    EXPECT_TRUE(rig.store.provisionalShapes().empty());
    EXPECT_EQ(rig.store.namedWorkspaces().size(), 1u);
}

TEST_F(WorkspaceMemoryTest, AGuessIsPromotedOnlyAfterTwoStarts)
{
    auto preflight = rig.plan({"notes", "editor"}, {});
    // Marking both members as guesses still yields a workspace of two on the second start.
    for (auto& state : preflight.states) state.resource.source = WorkspaceResourceSource::resolvedGuess;
    EXPECT_FALSE(start(preflight));
    auto promoted = start(preflight);
    ASSERT_TRUE(promoted);
    EXPECT_EQ(promoted->resources.size(), 2u);

    // A guess first seen in this start is not promotable yet.
    const auto& r = preflight.states;
    // r[0] is in both sets and r[1] only in kept, so promotable returns r[0] alone.
    const WorkspaceLaunchCoordinator::SubjectSet before{r[0].resource.subject};
    const WorkspaceLaunchCoordinator::SubjectSet kept{r[0].resource.subject, r[1].resource.subject};
    const auto ready = WorkspaceLaunchCoordinator::promotable({r[0].resource, r[1].resource}, before, kept);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].subject, r[0].resource.subject);
}

TEST_F(WorkspaceMemoryTest, ANewMemberJoinsOnItsSecondPlannedSighting)
{
    const auto base = rig.plan({"notes", "editor"}, {});
    start(base);
    const auto named = start(base);
    ASSERT_TRUE(named);

    const auto bigger = rig.plan({"notes", "editor", "chat"}, {});
    // Chat's first planned sighting adds it to pendingMembers with count 1, not to resources.
    auto taught = start(bigger, named);
    EXPECT_EQ(taught->resources.size(), 2u);
    EXPECT_EQ(taught->pendingMembers->at("app:chat"), 1);
    start(base, named); // chat missing from this start: its count stays
    // The second sighting makes chat a member and clears pendingMembers. useCount 5 counts two
    // base starts, then bigger, base and bigger.
    taught = start(bigger, named);
    EXPECT_EQ(taught->resources.size(), 3u);
    EXPECT_FALSE(taught->pendingMembers);
    EXPECT_EQ(taught->useCount, 5);
}

TEST_F(WorkspaceMemoryTest, LearningSkipsWhatItMustNot)
{
    NamedWorkspace workspace;
    workspace.id = "W";
    auto member = [&](const std::string& key, std::optional<std::string> bundleId, WorkspaceResourceSource source) {
        return WorkspaceLaunchResource{key, {WorkspaceSubject::Kind::app, key}, key, key, bundleId, std::nullopt, source, rig.queue.now()};
    };
    workspace.resources = {member("notes", "org.example.Notes", WorkspaceResourceSource::userSelected)};
    // "notes two" differs from the existing member's bundle id only in case. "guess" is a resolved
    // guess, and "unplanned" is left out of the planned set. After two learn passes, none of them
    // joins or stays pending.
    const std::vector<WorkspaceLaunchResource> members = {
        member("notes two", "ORG.EXAMPLE.NOTES", WorkspaceResourceSource::userSelected),
        member("guess", std::nullopt, WorkspaceResourceSource::resolvedGuess),
        member("unplanned", std::nullopt, WorkspaceResourceSource::userSelected),
    };
    WorkspaceLaunchCoordinator::SubjectSet planned;
    for (const auto& m : members) {
        if (m.id != "unplanned") planned.insert(m.subject);
    }
    auto taught = WorkspaceLaunchCoordinator::learn(workspace, members, planned);
    taught = WorkspaceLaunchCoordinator::learn(taught, members, planned);
    EXPECT_EQ(taught.resources.size(), 1u);
    EXPECT_FALSE(taught.pendingMembers);
}

TEST_F(WorkspaceMemoryTest, AWorkspaceKeepsTwelveFingerprints)
{
    NamedWorkspace workspace;
    workspace.id = "W";
    workspace.name = "Writing";
    // Starts full with f0 to f11. A new fingerprint drops f0 and appends "new", keeping twelve.
    for (int i = 0; i < 12; ++i) workspace.fingerprints.push_back("f" + std::to_string(i));
    workspace.resources = rig.plan({"notes", "editor"}, {}).resources;
    rig.store.save(workspace);
    auto preflight = rig.plan({"notes", "editor"}, {});
    preflight.semanticFingerprint = "new";
    const auto taught = start(preflight, workspace);
    ASSERT_EQ(taught->fingerprints.size(), 12u);
    EXPECT_EQ(taught->fingerprints.front(), "f1");
    EXPECT_EQ(taught->fingerprints.back(), "new");

    // An empty fingerprint leaves the list equal to taught's.
    preflight.semanticFingerprint.clear();
    EXPECT_EQ(start(preflight, workspace)->fingerprints, taught->fingerprints);
}

TEST_F(WorkspaceMemoryTest, AStartWithNothingKeptStoresNothing)
{
    auto preflight = rig.plan({"notes"}, {});
    // The only member is removed, so nothing is returned and no provisional shape is stored.
    preflight.states[0].readiness = WorkspaceReadiness::removed;
    EXPECT_FALSE(start(preflight));
    EXPECT_TRUE(rig.store.provisionalShapes().empty());
}

TEST_F(WorkspaceMemoryTest, RecipesRememberModeDestinationAndRemovals)
{
    const auto preflight = rig.plan({"notes"}, {"docs.example"});
    // Focus mode is remembered for this fingerprint, and a plan with another app set gets no
    // preferred mode.
    rig.coordinator->remember(WorkspaceMode::focus, preflight);
    EXPECT_EQ(rig.plan({"notes"}, {"docs.example"}).preferredMode, WorkspaceMode::focus);
    EXPECT_FALSE(rig.plan({"notes", "chat"}, {"docs.example"}).preferredMode) << "another fingerprint";

    // The stored destination loses its fragment, and a later file URL removes the R1 entry.
    rig.coordinator->rememberDestination("https://docs.example/d/1#top", "R1", "c1");
    EXPECT_EQ(rig.store.recipe("c1")->destinations.at("R1"), "https://docs.example/d/1");
    rig.coordinator->rememberDestination("file:///etc/passwd", "R1", "c1");
    EXPECT_FALSE(rig.store.recipe("c1")->destinations.count("R1"));

    const WorkspaceSubject chat{WorkspaceSubject::Kind::app, "chat"};
    // The duplicate chat is stored once and keeps chat out of later plans. Clearing it leaves the
    // recipe's removedFromWork empty as an optional.
    rig.coordinator->noteRemovedFromWork({chat, chat}, "c1");
    EXPECT_EQ(rig.store.recipe("c1")->removedFromWork->size(), 1u);
    EXPECT_EQ(rig.plan({"notes", "chat"}, {}).resources.size(), 1u) << "removed from this work";
    rig.coordinator->clearRemovedFromWork({chat}, "c1");
    EXPECT_FALSE(rig.store.recipe("c1")->removedFromWork.has_value());
}

} // namespace
