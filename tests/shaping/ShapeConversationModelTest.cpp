#include "shaping/ShapeConversationModel.h"

#include <gtest/gtest.h>

namespace {

ShapedProposal card(nlohmann::json object) { return ShapedProposal(std::move(object)); }

TEST(ShapeConversationModelTest, SummaryOfOneAndOfMany)
{
    const auto one = card({{"title", "Draft the intro"}, {"definitionOfDone", "The intro reads end to end"}, {"minimumProgress", "One paragraph"},
        {"firstAction", "Open the outline"}, {"plannedMinutes", 45}});
    EXPECT_EQ(ShapeConversationModel::summary({one}), "I proposed: Draft the intro. Done when: The intro reads end to end. At least: One paragraph. "
                                                      "First move: Open the outline. 45 minutes.");
    EXPECT_EQ(ShapeConversationModel::summary({card({{"title", "Draft"}})}), "I proposed: Draft.");
    const auto two = ShapeConversationModel::summary(
        {card({{"title", "Draft the intro"}, {"definitionOfDone", "it reads end to end"}}), card({{"title", "Send the draft"}})});
    EXPECT_EQ(two, "I proposed 2 commitments: 1) Draft the intro (done when it reads end to end). 2) Send the draft.");
    const auto longOne = ShapeConversationModel::summary({card({{"title", std::string(600, 'x')}})});
    EXPECT_EQ(longOne.size(), ShapeConversationModel::kSummaryLimit);
}

TEST(ShapeConversationModelTest, SettleKeepsTheUsersEditsAndMarksTheCoachsChanges)
{
    auto prior = card({{"title", "A"}, {"definitionOfDone", "old"}, {"firstAction", "coach's"}, {"plannedMinutes", 25}});
    prior.raw["firstAction"] = "mine"; // the user's edit
    prior.raw["plannedMinutes"] = 40;
    const auto incoming = card({{"title", "A"}, {"definitionOfDone", "new"}, {"firstAction", "coach's again"}, {"plannedMinutes", 30},
        {"expectedApps", {"Figma"}}});
    const auto settled = ShapeConversationModel::settle({prior}, {incoming});
    ASSERT_EQ(settled.cards.size(), 1u);
    EXPECT_EQ(settled.cards[0].firstAction(), "mine");
    EXPECT_EQ(settled.cards[0].plannedMinutes(), 40);
    EXPECT_EQ(settled.cards[0].expected(), (std::vector<std::string>{"Figma"}));
    EXPECT_EQ(settled.changed, (std::set<std::string>{"0.definitionOfDone"}));

    const auto differentLength = ShapeConversationModel::settle({prior}, {incoming, incoming});
    EXPECT_EQ(differentLength.cards.size(), 2u);
    EXPECT_TRUE(differentLength.changed.empty());
}

} // namespace
