/*
 * Tests BlockOverlay against a fake screen list and a fake plate factory. show puts up one plate
 * per screen, with one plate taking the keyboard. Each block answers its owner's callback only
 * once. Screen changes rebuild the plates without any signal, and context updates reach the plates
 * in place. The fixture logs each visibility signal and owner action into events. The handlers
 * check that isVisible already agrees when they fire, which pins the order: plates down, signal,
 * then the callback.
 */
#include "interventions/BlockOverlay.h"

#include "FakeOverlayPanelFactory.h"
#include "FakeScreenInfo.h"

#include <gtest/gtest.h>

namespace {

using Action = BlockOverlay::Action;

class BlockOverlayTest : public ::testing::Test {
protected:
    BlockOverlayTest()
    {
        // The fake already lists a screen named primary, as the first test shows. This adds a
        // second screen to its right, 1280 wide starting at x 1440.
        screens.list.push_back({"right", {1440, 0, 1280, 800}, {1440, 0, 1280, 800}, 0, std::nullopt});
        // The listener checks that isVisible has already switched when the signal arrives.
        subscription = overlay.onVisibilityChanged([this](bool visible) {
            events.push_back(visible ? "shown" : "hidden");
            EXPECT_EQ(overlay.isVisible(), visible);
        });
    }

    // Only the commitment varies, so two contents built from the same commitment compare equal in
    // the rebuild test.
    static BlockOverlay::Content content(const std::string& commitment)
    {
        return {"Title", "Five minutes on it.", commitment, std::nullopt, "Deep work · 12 min left", "Ana", 5};
    }

    // Logs name:back or name:override, and checks that the overlay is already hidden when the
    // owner hears of the action.
    BlockOverlay::ActionHandler record(const std::string& name)
    {
        return [this, name](Action action) {
            events.push_back(name + (action == Action::back ? ":back" : ":override"));
            EXPECT_FALSE(overlay.isVisible());
        };
    }

    FakeScreenInfo screens;
    FakeOverlayPanelFactory factory;
    BlockOverlay overlay{screens, factory};
    std::vector<std::string> events;
    Subscription subscription;
};

} // namespace

TEST_F(BlockOverlayTest, ShowPutsOnePlatePerScreenAndTheKeyboardOnThePointersScreen)
{
    // The point (2000, 400) lies on the right screen (x 1440 to 2720), so that screen's plate
    // takes the keyboard and the primary's does not.
    screens.at = {2000, 400};
    overlay.show(content("Pricing page"), record("first"));
    const auto up = factory.upNow();
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0]->screen.name, "primary");
    EXPECT_FALSE(up[0]->takesFocus);
    EXPECT_TRUE(up[1]->takesFocus);
    EXPECT_EQ(up[1]->content.commitment, "Pricing page");
    EXPECT_EQ(events, (std::vector<std::string>{"shown"}));
}

TEST_F(BlockOverlayTest, ReshowSignalsHiddenThenShownAndTheOldCallbackNeverFires)
{
    overlay.show(content("One"), record("first"));
    // A copy of the first block's back action is kept, so it can be pressed after the block is
    // replaced.
    const auto oldBack = factory.upNow()[0]->actions.back;
    overlay.show(content("Two"), record("second"));
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "hidden", "shown"}));
    EXPECT_EQ(factory.upNow().size(), 2u);
    oldBack(); // a press that lands on a plate of the earlier block
    // The stale press neither hides the new block nor reaches either owner.
    EXPECT_TRUE(overlay.isVisible());
    factory.upNow()[1]->actions.override();
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "hidden", "shown", "hidden", "second:override"}));
}

TEST_F(BlockOverlayTest, OneActionPerBlockAfterThePlatesAndTheSignal)
{
    overlay.show(content("One"), record("owner"));
    const auto plate = factory.upNow()[0];
    plate->actions.back();
    plate->actions.back(); // a second click in the same instant
    // factory.plates also keeps plates that are already down. So plates[1] is the same block's
    // other plate, and its override after back is ignored.
    factory.plates[1]->actions.override();
    EXPECT_TRUE(factory.upNow().empty());
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "hidden", "owner:back"}));
    overlay.hide(); // hiding while hidden tells nobody
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(BlockOverlayTest, ScreenChangeRebuildsSilentlyWithTheSameContentAndCallback)
{
    overlay.show(content("One"), record("owner"));
    // Removing the right screen leaves one plate, and that plate now takes the keyboard.
    screens.list.pop_back();
    screens.changed().notify();
    auto up = factory.upNow();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_TRUE(up[0]->takesFocus);
    EXPECT_EQ(up[0]->content, content("One"));
    screens.list.push_back({"third", {1440, 0, 800, 600}, {1440, 0, 800, 600}, 0, std::nullopt});
    screens.changed().notify();
    up = factory.upNow();
    ASSERT_EQ(up.size(), 2u);
    // Rebuilds in either direction signal nothing. Only the first show was heard.
    EXPECT_EQ(events, (std::vector<std::string>{"shown"}));
    up[1]->actions.back();
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "hidden", "owner:back"}));
}

TEST_F(BlockOverlayTest, ScreenChangeWhileHiddenDoesNothing)
{
    // A change with no block up must not put any plate up.
    screens.changed().notify();
    overlay.show(content("One"), record("owner"));
    overlay.hide();
    screens.changed().notify();
    EXPECT_TRUE(factory.upNow().empty());
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "hidden"}));
}

TEST_F(BlockOverlayTest, ABlockWithNoScreenComesUpWhenAScreenReturns)
{
    // With no screen, show keeps the block and its owner but puts nothing up and signals nothing.
    const auto all = screens.list;
    screens.list.clear();
    overlay.show(content("One"), record("owner"));
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(events.empty());

    screens.list = all;
    screens.changed().notify();
    EXPECT_EQ(factory.upNow().size(), 2u);
    EXPECT_EQ(events, (std::vector<std::string>{"shown"}));

    screens.list.clear(); // the last screen goes
    screens.changed().notify();
    // Losing every screen signals hidden without ending the block, so its owner still gets the
    // later back.
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "hidden"}));
    screens.list = all; // and comes back: the same block, the same owner
    screens.changed().notify();
    factory.upNow()[0]->actions.back();
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "hidden", "shown", "hidden", "owner:back"}));
}

TEST_F(BlockOverlayTest, PlateActionsAfterTheOverlayIsGoneDoNothing)
{
    // The overlay is owned here, so it can be destroyed while its plate's action is still held.
    auto own = std::make_unique<BlockOverlay>(screens, factory);
    own->show(content("One"), [](Action) { FAIL(); });
    const auto back = factory.plates.back()->actions.back;
    own.reset();
    // After destruction, neither the held action nor a screen change may reach the owner (FAIL) or
    // the freed overlay.
    back();
    screens.changed().notify();
}

// The time line moves on while the block is up: the plates up take it, no
// plate goes down or up and nobody hears of it; without a block, nothing.
TEST_F(BlockOverlayTest, ANewContextReachesThePlatesUpWithoutARebuild)
{
    // Without a block, the context neither creates nor changes any plate.
    overlay.setContext("19m left");
    EXPECT_TRUE(factory.plates.empty());
    overlay.show(content("One"), record("first"));
    overlay.setContext("Deep work · 11 min left");
    overlay.setContext("Deep work · 11 min left"); // the same words: nothing to tell
    ASSERT_EQ(factory.plates.size(), 2u);
    for (const auto& plate : factory.plates) {
        EXPECT_TRUE(plate->up);
        EXPECT_EQ(plate->content.context, "Deep work · 11 min left");
        // A count of 1 shows the repeated words were not passed to the plates again.
        EXPECT_EQ(plate->contextChanges, 1);
    }
    // The overlay keeps the new context in its content, and that is where the rebuild below takes
    // its words from.
    EXPECT_EQ(overlay.content()->context, "Deep work · 11 min left");
    EXPECT_EQ(events, (std::vector<std::string>{"shown"}));
    // A screen change rebuilds the plates with the new words.
    screens.list.pop_back();
    screens.changed().notify();
    EXPECT_EQ(factory.upNow().front()->content.context, "Deep work · 11 min left");
}
