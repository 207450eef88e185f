/*
 * Tests WorkspaceLaunchCoordinator::preflight, which turns a commitment's apps and sites plus the
 * installed-app catalog into a WorkspacePreflight. The fixture installs three apps that are not
 * running, and request() builds a request for commitment c1. The cases cover refusing an empty
 * request, appending a saved named workspace, merging repeated apps, spotting a recurring shape,
 * and the WorkspacePreflight helpers, including minutesOf.
 */
#include "CoordinatorRig.h"

#include <gtest/gtest.h>

namespace {

class WorkspacePreflightTest : public ::testing::Test {
protected:
    CoordinatorRig rig;

    void SetUp() override
    {
        rig.system.add("org.example.Notes", "Notes", false);
        rig.system.add("org.example.Editor", "Editor", false);
        rig.system.add("org.example.Chat", "Chat", false);
    }

    // The catalog is read when request() is called, so an app added to rig.system later is only
    // seen by requests built after it.
    WorkspaceLaunchCoordinator::PreflightRequest request(std::vector<std::string> apps, std::vector<std::string> sites)
    {
        WorkspaceLaunchCoordinator::PreflightRequest r;
        r.commitmentId = "c1";
        r.apps = std::move(apps);
        r.sites = std::move(sites);
        r.catalog = rig.system.installedApps();
        return r;
    }
};

TEST_F(WorkspacePreflightTest, AnEmptyWorkspaceNeedsToBeAskedFor)
{
    auto r = request({}, {});
    // Without allowEmptyWorkspace, a request with no apps and no sites gets no preflight at all.
    EXPECT_FALSE(rig.coordinator->preflight(r));
    r.allowEmptyWorkspace = true;
    r.definitionOfDone = "Draft sent";
    const auto preflight = rig.coordinator->preflight(r);
    ASSERT_TRUE(preflight);
    EXPECT_TRUE(preflight->needsAttention());
    EXPECT_TRUE(preflight->worthPreparing(rig.rules));
}

TEST_F(WorkspacePreflightTest, ANamedWorkspaceAddsItsMembersAfterTheCommitmentsOwn)
{
    NamedWorkspace named;
    named.id = "W";
    named.name = "Writing";
    named.resources = rig.plan({"editor", "chat"}, {"docs.example"}).resources;
    // Giving the workspace's editor a different id shows which copy survives once both lists hold
    // the same subject.
    named.resources[0].id = "other id";
    rig.store.save(named);

    const auto preflight = rig.coordinator->preflight(request({"notes", "editor", "chat"}, {}));
    ASSERT_TRUE(preflight->workspace);
    std::vector<std::string> names;
    for (const auto& resource : preflight->resources) names.push_back(resource.displayName);
    // The commitment's own subjects come first and the workspace's members follow, with the
    // repeated editor and chat appearing only once.
    EXPECT_EQ(names, (std::vector<std::string>{"notes", "editor", "chat", "docs.example"}));
    EXPECT_EQ(preflight->resources[1].id, "app:editor"); // the commitment's own
    EXPECT_EQ(preflight->ownSubjects.size(), 3u);
    EXPECT_FALSE(preflight->willDiscoverWorkspace);

    auto asked = request({"notes"}, {});
    // A preferred id that names no saved workspace leaves workspace empty, even though workspace W
    // is still saved.
    asked.preferWorkspaceId = "deleted";
    EXPECT_FALSE(rig.coordinator->preflight(asked)->workspace);
}

TEST_F(WorkspacePreflightTest, OneStatePerApp)
{
    rig.system.add("org.example.Notes2", "Notes", false); // same name, so the fake resolves both to the last
    // The two spellings differ only in case and a trailing space, and the test expects them to
    // collapse into one state and one resource.
    const auto preflight = rig.coordinator->preflight(request({"notes", "Notes "}, {}));
    EXPECT_EQ(preflight->states.size(), 1u);
    EXPECT_EQ(preflight->resources.size(), 1u);
}

TEST_F(WorkspacePreflightTest, AShapeIsDiscoveredOnlyWithTwoSubjects)
{
    // rememberStart records a start with these two apps, and a later preflight with the same two
    // subjects is expected to offer a discovered workspace.
    rig.coordinator->rememberStart(rig.plan({"notes", "editor"}, {}), std::nullopt, std::nullopt);
    EXPECT_TRUE(rig.coordinator->preflight(request({"notes", "editor"}, {}))->willDiscoverWorkspace);
    EXPECT_FALSE(rig.coordinator->preflight(request({"notes"}, {}))->willDiscoverWorkspace);
}

TEST_F(WorkspacePreflightTest, EffectiveStatesWithoutStatesJudgeTheResources)
{
    WorkspacePreflight preflight;
    preflight.resources = rig.plan({"notes"}, {"docs.example"}).resources;
    // With states left empty, one app and one site give two effective states, both launchable.
    EXPECT_EQ(preflight.effectiveStates(rig.rules).size(), 2u);
    EXPECT_EQ(preflight.launchable(rig.rules).size(), 2u);
    EXPECT_TRUE(preflight.worthPreparing(rig.rules));
}

} // namespace

TEST(WorkspacePreflightMinutesTest, PlannedMinutesReadAsWholeNumbersWithin64Bits)
{
    // The rows expect an optional sign, leading zeros and the full signed 64-bit range to parse,
    // while whitespace, units, decimals, a lone sign, empty text, absent text and any value one
    // past the maximum all give nullopt.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::int64_t>>> rows{
        {"45", 45},
        {"+45", 45},
        {"-5", -5},
        {"0045", 45},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"45 min", std::nullopt},
        {"4.5", std::nullopt},
        {" 45", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, minutes] : rows) {
        SCOPED_TRACE(text.value_or("(absent)"));
        EXPECT_EQ(WorkspacePreflight::minutesOf(text), minutes);
    }
}
