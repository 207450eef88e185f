/*
 * Pins the pure layout arithmetic behind the loop demo against literal numbers. It covers the
 * camera frame per phase and viewport, the desktop scale, and which moment is shown and whether
 * the clock runs. It also covers rail progress across the four beats, which stage parts are
 * visible per phase, text-scaled sizes and the claim-proof arrangement. All of these are static
 * functions, so a change to any table or constant shows up here as a single failing case.
 */
#include "demo/CameraFrame.h"
#include "demo/ClaimProof.h"
#include "demo/LoopBeats.h"
#include "demo/LoopDemo.h"
#include "demo/LoopSchedule.h"
#include "demo/LoopStage.h"

#include <gtest/gtest.h>

namespace {

struct CameraCase {
    const char* name;
    LoopPhase phase;
    double vw, vh;
    CameraFrame expected;
};

class CameraFrameTest : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraFrameTest, FramesThePhase)
{
    const auto& c = GetParam();
    // Every camera case uses text size 1.0.
    const auto frame = CameraFrame::frame(c.phase, c.vw, c.vh, 1.0);
    EXPECT_NEAR(frame.scale, c.expected.scale, 1e-9);
    EXPECT_NEAR(frame.dx, c.expected.dx, 1e-9);
    EXPECT_NEAR(frame.dy, c.expected.dy, 1e-9);
}

// An 880 by 470 viewport shows the whole stage unchanged. Smaller viewports pan, and in the commit
// phases they also zoom out. Larger viewports centre: (1000 − 880) / 2 = 60 and (600 − 470) / 2 =
// 65. A zero or negative dimension falls back to the identity frame.
INSTANTIATE_TEST_SUITE_P(Cases, CameraFrameTest,
    ::testing::Values(
        CameraCase{"WholeStageCommit", LoopPhase::commitTyping, 880, 470, {1, 0, 0}},
        CameraCase{"WholeStageRecover", LoopPhase::recoverCard, 880, 470, {1, 0, 0}},
        CameraCase{"WholeStageRecap", LoopPhase::improveRecap, 880, 470, {1, 0, 0}},
        CameraCase{"SmallCommitZoomsOut", LoopPhase::commitArrive, 520, 320, {0.85, -114, 0}},
        CameraCase{"SmallProtect", LoopPhase::protectWork, 520, 320, {1, -360, 0}},
        CameraCase{"SmallRecover", LoopPhase::recoverAnswered, 520, 320, {1, -180, 0}},
        CameraCase{"SmallRecap", LoopPhase::improveRecap, 520, 320, {1, -180, -20}},
        CameraCase{"LargerViewportCentres", LoopPhase::protectRetract, 1000, 600, {1, 60, 65}},
        CameraCase{"ZeroWidth", LoopPhase::recoverCard, 0, 300, {1, 0, 0}},
        CameraCase{"NegativeHeight", LoopPhase::recoverCard, 300, -1, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraFrameFocusTest, CommitFocusFollowsTheTextSize)
{
    // At text size 1.3 the commit focus is 806 wide, starting at 37, so 37 + 806 + 37 = 880 spans
    // the stage width.
    const auto focus = CameraFrame::focus(LoopPhase::commitThinking, 1.3);
    EXPECT_EQ(focus.width, 806);
    EXPECT_EQ(focus.x, 37);
}

TEST(LoopDemoTest, DesktopScale)
{
    // With no size known, the scale stays at 1.
    EXPECT_EQ(LoopDemo::desktopScale(std::nullopt, std::nullopt), 1);
    EXPECT_EQ(LoopDemo::desktopScale(880, 570), 1);
    // Half the width and height gives half the scale.
    EXPECT_EQ(LoopDemo::desktopScale(440, 335), 0.5);
    // A height this short gives scale 0 rather than a squeezed stage.
    EXPECT_EQ(LoopDemo::desktopScale(880, 90), 0);
    EXPECT_EQ(LoopDemo::desktopScale(1760, 1040), 1); // never enlarged
}

TEST(LoopDemoTest, MomentAndClock)
{
    // A fixed moment wins. Otherwise a true second argument picks the final moment, and false
    // takes the running clock value.
    EXPECT_EQ(LoopDemo::moment(9.0, true, 3), 9.0);
    EXPECT_EQ(LoopDemo::moment(std::nullopt, true, 3), LoopSchedule::finalMoment());
    EXPECT_EQ(LoopDemo::moment(std::nullopt, false, 3), 3);
    // The clock runs only when all three arguments are off or absent; any one of them stops it.
    EXPECT_TRUE(LoopDemo::runs(false, std::nullopt, false));
    EXPECT_FALSE(LoopDemo::runs(true, std::nullopt, false));
    EXPECT_FALSE(LoopDemo::runs(false, 9.0, false));
    EXPECT_FALSE(LoopDemo::runs(false, std::nullopt, true));
    EXPECT_TRUE(LoopDemo::stageFramed(LoopDemo::Framing::desktop));
    EXPECT_FALSE(LoopDemo::stageFramed(LoopDemo::Framing::closeUp));
    EXPECT_FALSE(LoopDemo::stageFramed(LoopDemo::Framing::bare));
}

TEST(LoopBeatsTest, Progress)
{
    // Moment 9.0 falls in beat 2, 0.9 s into a beat 4.1 s long, so the fraction is 0.9 / 4.1.
    const auto recover = LoopBeats::progress(9.0, false);
    EXPECT_EQ(recover.beat, 2);
    EXPECT_NEAR(recover.fraction, 0.9 / 4.1, 1e-9);
    // The final moment, with the second flag set, reads as the last beat fully filled.
    EXPECT_EQ(LoopBeats::progress(LoopDemo::moment(std::nullopt, true, 0), true), (LoopBeats::Progress{3, 1}));
    EXPECT_EQ(LoopBeats::progress(0, false), (LoopBeats::Progress{0, 0}));
    // Moment 7.0 is 1.2 s into the protect beat, which lasts 2.3 s.
    EXPECT_NEAR(LoopBeats::progress(7.0, false).fraction, 1.2 / 2.3, 1e-9);
}

struct VisibilityCase {
    LoopPhase phase;
    LoopStage::Visibility expected;
};

TEST(LoopStageTest, VisibilityByPhase)
{
    using V = LoopStage::Visibility;
    // One expected set of five flags per phase; phases not listed here are not checked.
    const std::vector<VisibilityCase> cases{
        {LoopPhase::commitArrive, V{true, false, false, false, false}},
        {LoopPhase::commitProposal, V{true, false, false, false, false}},
        {LoopPhase::protectRetract, V{true, true, false, false, false}},
        {LoopPhase::protectWork, V{false, true, false, false, false}},
        {LoopPhase::recoverTab, V{false, true, true, false, false}},
        {LoopPhase::recoverCard, V{false, true, true, true, false}},
        {LoopPhase::recoverAnswered, V{false, true, true, true, false}},
        {LoopPhase::recoverLeave, V{false, true, false, true, false}},
        {LoopPhase::improveRecap, V{false, false, false, false, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(LoopStage::visibilityFor(c.phase), c.expected) << LoopPhases::name(c.phase);
    // Some phases dim the stage, such as the drift tab and leave phases, while the work and recap
    // phases do not.
    EXPECT_FALSE(LoopStage::muted(LoopPhase::protectWork));
    EXPECT_TRUE(LoopStage::muted(LoopPhase::recoverTab));
    EXPECT_TRUE(LoopStage::muted(LoopPhase::recoverLeave));
    EXPECT_FALSE(LoopStage::muted(LoopPhase::improveRecap));
}

TEST(LoopStageTest, SizesFollowTheTextSize)
{
    // Sizes scale linearly with the text size: 360 × 1.15 = 414.
    EXPECT_EQ(LoopStage::interventionCardWidth(1.15), 414);
    EXPECT_EQ(LoopStage::recapTitleSize(1.15), 25);
    EXPECT_EQ(LoopStage::playSymbolSize(1.15), 30);
    EXPECT_EQ(LoopStage::interventionCardWidth(1.0), 360);
}

TEST(ClaimProofTest, TwoColumnThreshold)
{
    // The two-column threshold grows with the text size: 691, 771 and 850.
    EXPECT_EQ(ClaimProof::twoColumnMinWidthFor(1.0), 691);
    EXPECT_EQ(ClaimProof::twoColumnMinWidthFor(1.15), 771);
    EXPECT_EQ(ClaimProof::twoColumnMinWidthFor(1.3), 850);
    const double first = ClaimProof::twoColumnMinWidth(1.3);
    // twoColumnMinWidth keeps the value of its first call, so a later call at 1.0 still returns
    // the 1.3 threshold.
    EXPECT_EQ(ClaimProof::twoColumnMinWidth(1.0), first); // fixed at first use
}

TEST(ClaimProofTest, ArrangementAndViewport)
{
    using S = ClaimProof::Size;
    using A = ClaimProof::Arrangement;
    struct Case {
        const char* name;
        S room;
        double chrome;
        A arrangement;
        S viewport;
        S card;
    };
    // A room at or above the 691 threshold may split into columns, and a 690-wide room stacks. A
    // room below 120 high is raised to 120, as the 100-high case shows.
    const std::vector<Case> cases{
        {"TwoColumns", {700, 300}, 160, A::twoColumns, {536, 140}, {700, 140}},
        {"StackedWithRail", {690, 300}, 0, A::stackedWithRail, {690, 184}, {690, 300}},
        {"StackedAlone", {690, 200}, 0, A::demoAlone, {690, 200}, {690, 200}},
        {"NegativeHeightIsStillTall", {1200, 100}, 160, A::demoAlone, {1200, 120}, {1200, 120}},
        {"WideButShort", {1200, 135}, 0, A::demoAlone, {1200, 135}, {1200, 135}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The threshold passed here is twoColumnMinWidthFor(1.0).
        EXPECT_EQ(ClaimProof::arrangement(c.room, c.chrome, 691), c.arrangement);
        EXPECT_EQ(ClaimProof::viewport(c.room, c.chrome, 691), c.viewport);
        EXPECT_EQ(ClaimProof::cardSize(c.room, c.chrome), c.card);
    }
}

} // namespace
