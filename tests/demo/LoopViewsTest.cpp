/*
 * Drives the Qt views of the loop demo against a TestMainQueue. LoopStageView presents frames onto
 * a LoopDriver. LoopDemoView picks still or playing frames from its options and clock.
 * ClaimProofView arranges itself by the room it is given. Stage tests pass explicit timestamps to
 * present(), so easing and jumps need no real time, while demo tests advance the queue's clock
 * instead.
 */
#include "demo/ClaimProofView.h"
#include "demo/LoopBeatsView.h"
#include "demo/LoopDemoView.h"
#include "demo/LoopDriver.h"
#include "demo/LoopStageView.h"

#include "coach/AssistantModel.h"
#include "coach_panel/BarView.h"
#include "interventions/InterventionCard.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class LoopStageViewTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    LoopDriver driver{queue, queue.clock(), display};
    int replaced = 0;
    // Members are built in declaration order, so the driver exists before this subscription and
    // before the stage that is built on it.
    Subscription watch = driver.onModelReplaced([this] { ++replaced; });
    LoopStageView stage{driver};

    static LoopStageView::Frame at(LoopPhase phase, int typed = 16)
    {
        // Reduced motion makes each phase change show at once. A typed count of 16 is the whole
        // scripted line.
        return {.phase = phase, .typed = typed, .reduceMotion = true};
    }
};

TEST_F(LoopStageViewTest, FirstFrameJumpsToItsPhase)
{
    // The first frame jumps, which replaces the model once.
    stage.present(at(LoopPhase::recoverCard), 0);
    EXPECT_EQ(driver.applied(), LoopPhase::recoverCard);
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(driver.card().shown());
    EXPECT_EQ(stage.shownNow(), LoopStage::visibilityFor(LoopPhase::recoverCard));
}

TEST_F(LoopStageViewTest, UnchangedFrameCallsNothingAndAWrapJumps)
{
    stage.present(at(LoopPhase::improveRecap), 0);
    const auto* model = &driver.model();
    // Presenting the same phase again calls nothing on the driver.
    stage.present(at(LoopPhase::improveRecap), 0.05);
    EXPECT_EQ(&driver.model(), model);
    EXPECT_EQ(replaced, 1);
    // Going from the recap back to the first phase is a wrap, so the script restarts on a new
    // model.
    stage.present(at(LoopPhase::commitArrive, 0), 0.1);
    EXPECT_EQ(replaced, 2); // a new model: the script started over
    EXPECT_EQ(driver.model().state().input, "");
    EXPECT_TRUE(driver.bar().shown());
}

TEST_F(LoopStageViewTest, LaterPhasesAreAppliedAndTypingIsPassedOn)
{
    stage.present(at(LoopPhase::commitArrive, 0), 0);
    // A forward step is applied to the current model, and its typed count of 4 gives "sort".
    stage.present(at(LoopPhase::commitTyping, 4), 0.7);
    EXPECT_EQ(driver.applied(), LoopPhase::commitTyping);
    EXPECT_EQ(driver.model().state().input, "sort");
    stage.present(at(LoopPhase::commitThinking), 2.3);
    EXPECT_EQ(replaced, 1); // applied, not replayed
    EXPECT_EQ(driver.model().state().phase, AssistantModel::Phase::thinking);
}

TEST_F(LoopStageViewTest, PhaseChangesEaseWithoutReduceMotion)
{
    auto frame = at(LoopPhase::protectWork);
    frame.reduceMotion = false;
    stage.present(frame, 10);
    frame.phase = LoopPhase::recoverTab;
    // 0.05 s after the change, the drift window is still easing in; by 0.5 s it shows.
    stage.present(frame, 10.05);
    EXPECT_FALSE(stage.shownNow().driftWindow); // on its way in
    stage.present(frame, 10.5);
    EXPECT_TRUE(stage.shownNow().driftWindow);
}

TEST_F(LoopStageViewTest, StageAndCardsTakeNoInput)
{
    stage.present(at(LoopPhase::commitProposal), 0);
    EXPECT_FALSE(stage.isEnabled());
    ASSERT_NE(stage.bar(), nullptr);
    EXPECT_FALSE(stage.bar()->isEnabled());
    EXPECT_FALSE(stage.intervention()->isEnabled());
    // The stage passes mouse events through, so neither it nor its cards can be clicked.
    EXPECT_TRUE(stage.testAttribute(Qt::WA_TransparentForMouseEvents));
}

class LoopDemoViewTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    TextScale textScale;
    Appearance appearance{display};
    // Bundles the queue, clock, display options, text scale and appearance that every demo view is
    // built from.
    LoopDemoView::Host host{queue, queue.clock(), display, textScale, appearance};
};

TEST_F(LoopDemoViewTest, ReduceMotionShowsTheStillRecap)
{
    // Reduced motion shows the still recap: the full line typed, no countdown, the clock stopped
    // and the rail full.
    LoopDemoView demo(host, {.reduceMotion = true});
    demo.show();
    ASSERT_TRUE(demo.stage() && demo.stage()->frame());
    EXPECT_EQ(demo.stage()->frame()->phase, LoopPhase::improveRecap);
    EXPECT_EQ(demo.stage()->frame()->typed, 16);
    EXPECT_EQ(demo.stage()->frame()->countdown, std::nullopt);
    EXPECT_FALSE(demo.running());
    EXPECT_EQ(demo.beats()->progressNow(), (LoopBeats::Progress{3, 1}));
}

TEST_F(LoopDemoViewTest, FixedMomentIsStill)
{
    // Moment 9.0 is the card phase with 44:56 left. Its rail fraction is 0.9 / 4.1 ≈ 0.22.
    LoopDemoView demo(host, {.at = 9.0});
    demo.show();
    EXPECT_EQ(demo.stage()->frame()->phase, LoopPhase::recoverCard);
    EXPECT_EQ(demo.stage()->frame()->countdown, "44:56");
    EXPECT_FALSE(demo.running());
    const auto rail = demo.beats()->progressNow();
    EXPECT_EQ(rail.beat, 2);
    EXPECT_NEAR(rail.fraction, 0.22, 0.01);
}

TEST_F(LoopDemoViewTest, PlaysOnItsClockAndRestartsWhenShownAgain)
{
    LoopDemoView demo(host, {});
    demo.show();
    EXPECT_TRUE(demo.running());
    // Nine seconds of playing reach the same phase that moment 9.0 gives in the schedule.
    queue.advanceBy(9s);
    EXPECT_EQ(demo.stage()->frame()->phase, LoopPhase::recoverCard);
    EXPECT_EQ(demo.driver().applied(), LoopPhase::recoverCard);
    demo.hide();
    EXPECT_FALSE(demo.running());
    // Time that passes while the demo is hidden is not played. Showing it again starts over from
    // the first phase with an empty composer.
    queue.advanceBy(3s);
    demo.show();
    EXPECT_EQ(demo.stage()->frame()->phase, LoopPhase::commitArrive);
    EXPECT_EQ(demo.driver().model().state().input, "");
}

TEST_F(LoopDemoViewTest, CloseUpCameraSpringsToThePhase)
{
    LoopDemoView demo(host, {.fit = QSizeF(520, 320), .framing = LoopDemo::Framing::closeUp});
    demo.resize(520, 320);
    demo.show();
    // The first frame sets the camera exactly, with no easing.
    EXPECT_EQ(demo.camera(), CameraFrame::frame(LoopPhase::commitArrive, 520, 320, 1.0));
    queue.advanceBy(6.4s); // protect: the camera moves right
    // By 7.9 s the phase is protectWork, and the camera has sprung to within one unit of that
    // phase's −360 offset.
    queue.advanceBy(1.5s);
    EXPECT_NEAR(demo.camera().dx, -360, 1.0);
    EXPECT_NEAR(demo.camera().scale, 1.0, 0.01);
}

TEST_F(LoopDemoViewTest, DestroyedDemoLeavesNothingToRun)
{
    auto demo = std::make_unique<LoopDemoView>(host, LoopDemoView::Options{});
    demo->show();
    // At 3 s the loop is in its thinking phase, so the driver holds the coach's turn.
    queue.advanceBy(3s); // the coach's turn is held by the driver
    EXPECT_TRUE(demo->driver().hasPending());
    demo.reset();
    // After destruction, advancing the queue must find nothing that still reaches the demo.
    queue.advanceBy(30s);
}

TEST_F(LoopDemoViewTest, ClaimProofArrangesByRoom)
{
    ClaimProofView proof(host, 0);
    // A 700-wide room is above the 691 threshold, so it gets two columns with the demo fitted to
    // 536 by 140.
    proof.setRoom(QSizeF(700, 140));
    EXPECT_EQ(proof.arrangement(), ClaimProof::Arrangement::twoColumns);
    EXPECT_EQ(proof.demo()->options().fit, QSizeF(536, 140));
    EXPECT_EQ(proof.size(), QSize(700, 140));
    proof.setRoom(QSizeF(690, 300));
    EXPECT_EQ(proof.arrangement(), ClaimProof::Arrangement::stackedWithRail);
    EXPECT_EQ(proof.demo()->options().fit, QSizeF(690, 184));
    // A 60-high room is raised to 120, and the rail is hidden.
    proof.setRoom(QSizeF(690, 60));
    EXPECT_EQ(proof.size(), QSize(690, 120));
    EXPECT_FALSE(proof.rail()->isVisibleTo(&proof));
}

} // namespace
