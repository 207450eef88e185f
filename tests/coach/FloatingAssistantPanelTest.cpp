/*
 * Exercises FloatingAssistantPanel, which shows an AssistantModel card in a window placed under
 * the top bar of a screen, sizes it with fit, tells program moves from user drags and opens or
 * closes windows. Fake windows, screens and display options and a test main queue stand in for the
 * platform, so each test can move windows and step time by hand. Every card frame the panel
 * reports, including nullopt when it has none, lands in frames, which most checks read. Showing,
 * fitting and hiding must go through the panel or the model so that its window and reports stay in
 * step.
 */
#include "coach/FloatingAssistantPanel.h"

#include "coach/AssistantModel.h"
#include "FakeCoachPanelWindows.h"
#include "FakeDisplayOptions.h"
#include "FakeScreenInfo.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A drift offer with two choices, used for announceDrift.
DriftOffer floatingOffer()
{
    DriftOffer o;
    o.title = "Back to the talk?";
    o.choices = {{DriftChoice::Kind::back, "Back to it"}, {DriftChoice::Kind::need, "I need this"}};
    return o;
}

class FloatingAssistantPanelTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    FakeScreenInfo screens;
    FakeCoachPanelWindows windows;
    // The model and the panel are built from the members declared above them, which C++
    // initialises first in declaration order, so these two must stay last among the dependencies.
    AssistantModel model{queue, queue.clock(), display, AssistantActions{}};
    FloatingAssistantPanel panel{model, windows, screens, queue};
    std::vector<std::optional<ScreenRect>> frames;

    void SetUp() override
    {
        // Reduce motion is on by default; the fade test turns it off to see the fade.
        display.setReduceMotion(true);
        panel.onCardFrame = [this](std::optional<ScreenRect> f) { frames.push_back(f); };
        // No notch here unless a case sets one.
        screens.list.front().notchWidth.reset();
    }
    // The newest window made, which is the open one after a show.
    FakeCoachPanelWindow& window() { return *windows.made.back(); }
};

TEST_F(FloatingAssistantPanelTest, ShowPlacesTheCardUnderTheBarAtTheTopCentre)
{
    panel.show();
    ASSERT_TRUE(panel.isOpen());
    // 900 high screen, 32 safe top, visible top 876: top = 868, anchor y = 878.
    EXPECT_EQ(window().rect, (ScreenRect{720 - 328, 878 - 200, 656, 200}));
    ASSERT_EQ(frames.size(), 1u);
    // The reported card is the window inset by 18 on each side: 656 - 36 = 620 wide and 200 - 36 =
    // 164 high.
    EXPECT_EQ(frames.back(), (ScreenRect{392 + 18, 678 + 18, 620, 164}));
    EXPECT_TRUE(window().keyboard);
    EXPECT_TRUE(window().shownLog.empty());
    queue.advanceBy(0s);
    EXPECT_EQ(window().shownLog, std::vector<bool>{true}); // unfolds a turn later
}

TEST_F(FloatingAssistantPanelTest, ShowTwiceKeepsOneWindowAndItsAnchor)
{
    // The provider answers 180 on its first call and 300 after that, so a pill still at 180 shows
    // that the second show kept the first anchor.
    panel.anchorProvider = [n = 0]() mutable { return CoachAnchor{std::nullopt, ++n == 1 ? 180.0 : 300.0}; };
    panel.show();
    const auto anchor = panel.anchor();
    panel.show();
    EXPECT_EQ(windows.made.size(), 1u);
    EXPECT_EQ(panel.anchor(), anchor);
    EXPECT_EQ(panel.pillWidth(), 180);
}

TEST_F(FloatingAssistantPanelTest, PillWidthFollowsTheShelfThenTheNotch)
{
    struct Case {
        const char* name;
        std::optional<double> shelf;
        std::optional<double> notch;
        double pill;
    };
    // A shelf width wins over the notch; without a shelf, a 185 notch sets the pill, while a 40
    // notch gives the same 200 as no notch at all.
    for (const auto& c : {Case{"shelf", 180.0, 185.0, 180}, Case{"notch", std::nullopt, 185.0, 185}, Case{"narrow notch", std::nullopt, 40.0, 200},
             Case{"no notch", std::nullopt, std::nullopt, 200}}) {
        screens.list.front().notchWidth = c.notch;
        panel.anchorProvider = [&c] { return CoachAnchor{std::nullopt, c.shelf}; };
        panel.show();
        EXPECT_EQ(panel.pillWidth(), c.pill) << c.name;
        EXPECT_EQ(window().pillWidth, c.pill) << c.name;
        // Hiding between cases makes each show a fresh open that reads the new anchor.
        panel.hide();
    }
}

TEST_F(FloatingAssistantPanelTest, AnAnchorScreenNoLongerThereFallsBackToThePointersScreen)
{
    // A second screen sits to the right of the main one, and the pointer is on it. The anchor at x
    // = -1920 matches no screen, so the card centres on the pointer's screen at 1440 + 1920 / 2 =
    // 2400.
    screens.list.push_back({"right", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 0, std::nullopt});
    screens.at = {2000, 500};
    panel.anchorProvider = [] { return CoachAnchor{ScreenRect{-1920, 0, 1920, 1080}, std::nullopt}; };
    panel.show();
    EXPECT_EQ(window().rect.midX(), 1440 + 960);
    panel.hide();
    // The anchor's screen when it is there.
    panel.anchorProvider = [] { return CoachAnchor{ScreenRect{0, 0, 1440, 900}, std::nullopt}; };
    panel.show();
    EXPECT_EQ(window().rect.midX(), 720);
    panel.hide();
    screens.list.clear();
    panel.show();
    EXPECT_EQ(frames.back(), std::nullopt); // closed by the hide; no screen, no frame
}

TEST_F(FloatingAssistantPanelTest, FitCapsToTheRoomUnlessItIsTooSmall)
{
    panel.show();
    // anchor y 878, visible bottom 0: room 860.
    panel.fit(656, 2000);
    // The top stays at the anchor and the card grows down: y = 878 - 860 = 18, so maxY = 878.
    EXPECT_EQ(window().rect.height, 860);
    EXPECT_EQ(window().rect.maxY(), 878);
    // A screen with 120 points of room or less does not limit the card.
    screens.list.front().visibleFrame = {0, 740, 1440, 136};
    panel.fit(656, 500);
    EXPECT_EQ(window().rect.height, 500);
    const int shadows = window().shadows;
    // A fit down to one point leaves the height at 500 while the window's shadow count goes up by
    // one.
    panel.fit(656, 1);
    EXPECT_EQ(window().rect.height, 500);
    EXPECT_EQ(window().shadows, shadows + 1);
}

TEST_F(FloatingAssistantPanelTest, FitRecentresForANewWidthAndIgnoresHalfAPoint)
{
    panel.show();
    frames.clear();
    // Changes under a point leave the window as it is and report no frame.
    panel.fit(656.4, 200.4);
    EXPECT_TRUE(frames.empty());
    panel.fit(500, 300);
    // A new width recentres: x = 720 - 250 = 470 and y = 878 - 300 = 578; the card is inset by 18
    // to 488, 596, 464, 264.
    EXPECT_EQ(window().rect, (ScreenRect{470, 578, 500, 300}));
    EXPECT_EQ(frames.back(), (ScreenRect{488, 596, 464, 264}));
}

TEST_F(FloatingAssistantPanelTest, AProgramsMoveKeepsReportingAndADragStopsIt)
{
    panel.show();
    // The false flag marks a program move; the point is the top-left with y as the top edge, so
    // the window sits at y = 800 - 200 = 600 and the card is still reported at the inset.
    window().moveTo({100, 800}, false);
    EXPECT_FALSE(panel.userMoved());
    EXPECT_EQ(frames.back(), (ScreenRect{118, 600 + 18, 620, 164}));
    // A user drag sets userMoved and reports no frame from then on.
    window().moveTo({50, 700}, true);
    EXPECT_TRUE(panel.userMoved());
    EXPECT_EQ(frames.back(), std::nullopt);
    // Growing keeps the dropped top-left and reports nothing.
    frames.clear();
    panel.fit(800, 400);
    // The dropped top-left (50, 700) is kept, so a 400-high card sits at y = 700 - 400 = 300.
    EXPECT_EQ(window().rect, (ScreenRect{50, 300, 800, 400}));
    window().events.resized();
    EXPECT_EQ(window().rect.x, 50);
    EXPECT_TRUE(frames.empty());
    // The next show centres again.
    panel.hide();
    panel.show();
    EXPECT_FALSE(panel.userMoved());
    EXPECT_EQ(window().rect.midX(), 720);
}

TEST_F(FloatingAssistantPanelTest, HideReportsNoFrameTearsDownAndFadesBeforeClosing)
{
    // With motion allowed, a hide fades the window for kFade before closing it.
    display.setReduceMotion(false);
    panel.show();
    queue.advanceBy(0s);
    auto* first = &window();
    // Dismissing through the model closes the panel as well.
    model.dismiss();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(frames.back(), std::nullopt);
    EXPECT_EQ(first->shownLog, (std::vector<bool>{true, false}));
    EXPECT_EQ(first->fade, FloatingAssistantPanel::kFade);
    // A show right after opens a new window while the old one fades.
    panel.show();
    EXPECT_EQ(windows.made.size(), 2u);
    EXPECT_FALSE(*windows.closedFlags[0]);
    // After 0.26 s the first window's fade is over and it closes, while the new one stays open.
    queue.advanceBy(0.26s);
    EXPECT_TRUE(*windows.closedFlags[0]);
    EXPECT_FALSE(*windows.closedFlags[1]);
}

TEST_F(FloatingAssistantPanelTest, UnderReduceMotionTheWindowGoesNextTurn)
{
    windows.reduce = true;
    panel.show();
    panel.hide();
    EXPECT_FALSE(*windows.closedFlags[0]);
    queue.advanceBy(0s);
    EXPECT_TRUE(*windows.closedFlags[0]);
}

TEST_F(FloatingAssistantPanelTest, AnnounceDriftOpensWithoutTheKeyboardAndRefusesABusyConversation)
{
    // A drift opens the card without taking the keyboard and puts the model into drift.
    EXPECT_TRUE(panel.announceDrift(floatingOffer(), "YouTube", ""));
    EXPECT_TRUE(panel.isOpen());
    EXPECT_FALSE(window().keyboard);
    EXPECT_TRUE(model.drift());
    // Over a drift card: replaced.
    EXPECT_TRUE(panel.announceDrift(floatingOffer(), "Reddit", ""));
    EXPECT_EQ(windows.made.size(), 1u);
    // A summon afterwards takes the keyboard without a new window.
    panel.show();
    EXPECT_TRUE(window().keyboard);
    panel.hide();

    // A summoned conversation that may not rest keeps its card.
    panel.show();
    // Offering a proposal leaves the model unable to rest, so the drift is refused and the model
    // is not put into drift.
    model.offerProposals({ShapedProposal(nlohmann::json{{"title", "Draft"}, {"definitionOfDone", "Sent"}, {"minimumProgress", "Outline"}})}, {},
        {}, std::nullopt, "");
    ASSERT_FALSE(model.mayRest());
    EXPECT_FALSE(panel.announceDrift(floatingOffer(), "YouTube", ""));
    EXPECT_FALSE(model.drift());
}

TEST_F(FloatingAssistantPanelTest, EventsOfAClosedWindowDoNothing)
{
    panel.show();
    // The window's event handlers are copied before the hide; called afterwards they must report
    // nothing, and key must return false.
    auto events = window().events;
    panel.hide();
    frames.clear();
    events.moved(true);
    events.fitting(100, 100);
    EXPECT_FALSE(events.key({CoachPanelKeys::Key::escape, false, true}));
    EXPECT_TRUE(frames.empty());
}

} // namespace
