/*
 * Checks the labels and the JSON payload that AssistantWorkspaces builds from NamedWorkspace
 * records. A local helper fills only an id, a name, display names of places and a last-used time,
 * so each test states just the inputs the function reads.
 */
#include "coach_panel/AssistantWorkspaces.h"

#include <gtest/gtest.h>

namespace {

// usedAt is seconds since the WallTime epoch; higher means used more recently, which orders the
// payload.
NamedWorkspace workspace(std::string id, std::string name, std::vector<std::string> resources, int usedAt = 0)
{
    NamedWorkspace w;
    w.id = std::move(id);
    w.name = std::move(name);
    for (auto& resource : resources) {
        WorkspaceLaunchResource r;
        r.displayName = std::move(resource);
        w.resources.push_back(std::move(r));
    }
    w.lastUsedAt = WallTime(std::chrono::seconds(usedAt));
    return w;
}

TEST(AssistantWorkspacesTest, NamesSkipBlanksAndRepeats)
{
    // "figma " repeats "Figma", so the comparison ignores case and trailing space. Only the first
    // spelling is kept and the empty place is dropped.
    EXPECT_EQ(AssistantWorkspaces::names(workspace("a", "", {"Figma", "figma ", "", "Notion"}), 8), (std::vector<std::string>{"Figma", "Notion"}));
}

TEST(AssistantWorkspacesTest, UniqueNames)
{
    // Unnamed workspaces are told apart by their first two places; a later
    // one whose label is taken keeps its plain name.
    const auto labels = AssistantWorkspaces::uniqueNames({workspace("a", "", {"Docs", "Figma"}), workspace("b", "", {"Mail", "Calendar"}),
        workspace("c", "", {"Docs", "Figma", "Mail"}), workspace("d", "", {"Docs"}), workspace("e", "", {"Solo"})});
    // "Your Docs setup" would fit a, c and d, so a takes its first two places. c's two-place label
    // is then taken by a, and b's first place alone is already unique.
    EXPECT_EQ(labels, (std::vector<std::string>{"Your Docs and Figma setup", "Your Mail setup", "Your Docs setup", "Your Docs setup", "Your Solo setup"}));
    // With no clash a single place is enough, even when the workspace has two.
    EXPECT_EQ(AssistantWorkspaces::uniqueNames({workspace("a", "", {"Docs", "Figma"})}), std::vector<std::string>{"Your Docs setup"});
    // A workspace with a name keeps it, even when two names are the same.
    EXPECT_EQ(AssistantWorkspaces::uniqueNames({workspace("a", "Writing", {"Docs"}), workspace("b", "Writing", {"Mail"})}),
        (std::vector<std::string>{"Writing", "Writing"}));
}

TEST(AssistantWorkspacesTest, PayloadOrderAndLimit)
{
    // A workspace with no places has nothing to send, so the payload is empty.
    EXPECT_EQ(AssistantWorkspaces::payload({workspace("e", "Empty", {})}, 6), std::nullopt);
    std::vector<NamedWorkspace> all;
    // Only w3 has the later use time (100). All the others share 1.
    for (int i = 0; i < 8; ++i) all.push_back(workspace("w" + std::to_string(i), "W" + std::to_string(i), {"App"}, i == 3 ? 100 : 1));
    const auto payload = AssistantWorkspaces::payload(all, 6);
    ASSERT_TRUE(payload);
    ASSERT_EQ(payload->size(), 6u);
    // Most recent first, then ties in their input order, cut to the limit of 6.
    EXPECT_EQ((*payload)[0]["id"], "w3");
    EXPECT_EQ((*payload)[1]["id"], "w0");
    EXPECT_EQ((*payload)[0]["places"], nlohmann::json::array({"App"}));
}

} // namespace
