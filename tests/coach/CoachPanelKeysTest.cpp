/*
 * Tests CoachPanelKeys, which maps an X11 key and modifier mask onto an action on an
 * AssistantModel and reports whether the key was handled. The fixture's action table counts adds
 * and records drift choices, and onDismiss counts dismissals. From these counts each test can see
 * which model path a key took.
 */
#include "coach/CoachPanelKeys.h"

#include "coach/AssistantModel.h"
#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

namespace {

using Key = CoachPanelKeys::Key;

ShapedProposal keysProposal(const std::string& least)
{
    return ShapedProposal(nlohmann::json{{"title", "Draft"}, {"definitionOfDone", "Sent"}, {"minimumProgress", least}});
}

DriftOffer keysOffer()
{
    DriftOffer o;
    o.choices = {{DriftChoice::Kind::back, "Back to it"}, {DriftChoice::Kind::need, "I need this"}};
    return o;
}

class CoachPanelKeysTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    int added = 0;
    int dismissed = 0;
    std::vector<DriftChoice::Kind> chosen;
    // added, dismissed and chosen are declared before model, so they are initialised before
    // table() captures this during model construction.
    AssistantModel model{queue, queue.clock(), display, table()};

    AssistantActions table()
    {
        AssistantActions a;
        a.signedIn = [] { return true; };
        a.add = [this](std::vector<ShapedProposal>, std::vector<std::string>, AssistantActions::AddCompletion) { ++added; };
        a.driftChoice = [this](DriftChoice::Kind kind) { chosen.push_back(kind); };
        return a;
    }
    void SetUp() override
    {
        display.setReduceMotion(true);
        model.onDismiss = [this] { ++dismissed; };
    }
    void offer(std::vector<ShapedProposal> proposals) { model.offerProposals(std::move(proposals), {}, {}, std::nullopt, ""); }
};

TEST_F(CoachPanelKeysTest, ControlReturnStartsOnlyASingleCompleteProposalWhileIdle)
{
    struct Case {
        const char* name;
        std::vector<ShapedProposal> proposals;
        bool handled;
    };
    // Return with the mask the test name ties to Control adds only when exactly one proposal is
    // offered and its minimum progress is not blank.
    const std::vector<Case> cases{
        {"one complete", {keysProposal("Outline")}, true},
        {"two proposals", {keysProposal("Outline"), keysProposal("More")}, false},
        {"no minimum progress", {keysProposal(" \n")}, false},
    };
    for (const auto& c : cases) {
        added = 0;
        offer(c.proposals);
        EXPECT_EQ(CoachPanelKeys::handle(model, CoachPanelKeys::fromX11(Key::returnKey, 4)), c.handled) << c.name;
        EXPECT_EQ(added, c.handled ? 1 : 0) << c.name;
        // teardown clears the offer so the next case starts fresh.
        model.teardown();
    }
    // Busy: the add in flight holds the model.
    offer({keysProposal("Outline")});
    // An add in flight makes the model busy, and then Enter is not handled either.
    model.addProposals(false);
    ASSERT_TRUE(model.busy());
    EXPECT_FALSE(CoachPanelKeys::handle(model, CoachPanelKeys::fromX11(Key::enter, 4)));
}

TEST_F(CoachPanelKeysTest, EscapeClosesAnyCardButADriftCard)
{
    // Escape with no drift card dismisses. With a drift card the key is still handled, but nothing
    // is dismissed and the card stays.
    EXPECT_TRUE(CoachPanelKeys::handle(model, CoachPanelKeys::fromX11(Key::escape, 0)));
    EXPECT_EQ(dismissed, 1);
    model.announceDrift(keysOffer(), "YouTube", "");
    EXPECT_TRUE(CoachPanelKeys::handle(model, CoachPanelKeys::fromX11(Key::escape, 0)));
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(model.drift());
}

TEST_F(CoachPanelKeysTest, BareReturnTakesTheWayBackAndCapsLockIsAModifier)
{
    model.announceDrift(keysOffer(), "YouTube", "");
    // Shift and Caps Lock both stop a bare Return on the drift card. Num Lock does not, and Return
    // then picks the back choice.
    EXPECT_FALSE(CoachPanelKeys::handle(model, CoachPanelKeys::fromX11(Key::returnKey, 2))); // Caps Lock
    EXPECT_FALSE(CoachPanelKeys::handle(model, CoachPanelKeys::fromX11(Key::returnKey, 1))); // Shift
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(CoachPanelKeys::handle(model, CoachPanelKeys::fromX11(Key::returnKey, 16))); // Num Lock is not a modifier
    EXPECT_EQ(chosen, std::vector<DriftChoice::Kind>{DriftChoice::Kind::back});
    // A key outside the handled set is reported as not handled.
    EXPECT_FALSE(CoachPanelKeys::handle(model, CoachPanelKeys::fromX11(Key::other, 0)));
}

} // namespace
