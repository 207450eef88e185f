/*
 * Tests FlipFit's choice of how the timer's clock, light and word pieces sit beside a notch or in
 * one pill, and RingArc's fraction and arc geometry. Each case goes through decide with the shared
 * illustrative widths. decide gets the notch width, or none for the pill, and the room on the left
 * and right. It returns a Layout holding a step, a left and a right side, and the notch.
 * shelfFrame and contentSpans then turn a layout into a screen rectangle and the spans of its
 * pieces.
 */
#include "flip_timer/FlipFit.h"
#include "flip_timer/RingArc.h"

#include <cmath>

#include <gtest/gtest.h>

using FitP = FlipFit::Piece;

namespace {

// The illustrative widths: clock 60, light 10, word 40, gaps 8 and 6, pads
// 8, 8, 4 and 6. A lone light is 20 wide; [clock] 76; [light, word] 72.
const FlipFit::Widths kFitWidths{60, 10, 40, 8, 6, 8, 8, 4, 6};
// The notch width passed to decide. Layouts beside the notch keep it even when hidden, so
// shelfFrame can still centre on it.
constexpr double kFitNotch = 200;

} // namespace

TEST(FlipFitTest, DecisionsBesideTheNotch)
{
    struct Case {
        const char* name;
        FlipFit::Room room;
        FlipFit::Layout expected;
    };
    for (const Case& c : {
             // Room is {left, right}. With {100, 60}, the clock (76) fits on the left but the
             // 72-wide pair does not fit in 60, so the right side shows the lone light at 20 and
             // the step drops to minutes.
             Case{"the worked example: clock | light after the balanced pair fails",
                  {100, 60},
                  {FlipFit::Step::minutes, {{FitP::clock}, 76, 8}, {{FitP::light}, 20, 6}, kFitNotch}},
             Case{"a balanced split wins: 76 | 76 with the word on the right",
                  {82, 82},
                  {FlipFit::Step::full, {{FitP::clock}, 76, 8}, {{FitP::light, FitP::word}, 76, 8}, kFitNotch}},
             Case{"the clock goes left even when all fits right",
                  {200, 200},
                  {FlipFit::Step::full, {{FitP::clock}, 76, 8}, {{FitP::light, FitP::word}, 76, 8}, kFitNotch}},
             Case{"right unknown: the whole row on the left",
                  {200, std::nullopt},
                  {FlipFit::Step::full, {{FitP::clock, FitP::light, FitP::word}, 140, 8}, {}, kFitNotch}},
             Case{"right unknown, little room: the clock alone on the left",
                  {90, std::nullopt},
                  {FlipFit::Step::minutes, {{FitP::clock}, 76, 8}, {}, kFitNotch}},
             Case{"both unknown: the lone light on the right at its natural width",
                  {std::nullopt, std::nullopt},
                  {FlipFit::Step::light, {}, {{FitP::light}, 20, 6}, kFitNotch}},
             Case{"a 5-point room counts as none", {5, 5}, {FlipFit::Step::hidden, {}, {}, kFitNotch}},
             Case{"no room at all hides it, keeping the notch", {0, 0}, {FlipFit::Step::hidden, {}, {}, kFitNotch}},
         }) {
        // In the {82, 82} case the pair, 72 on its own, comes out 76, matching the clock on the
        // other side.
        const FlipFit::Layout layout = FlipFit::decide(kFitNotch, c.room, kFitWidths);
        EXPECT_EQ(layout, c.expected) << c.name;
    }
}

TEST(FlipFitTest, PillDecisions)
{
    struct Case {
        const char* name;
        FlipFit::Room room;
        FlipFit::Step step;
        double width;
    };
    // [clock, light, word]: ceil(124 + 16) = 140; [clock, light]: 94; [clock]: 76.
    for (const Case& c : {
             // Left room 76 is the least that keeps the full 140 row; at 75 the word goes and the
             // row is 94. At 43 even the clock-only row fails, and the pill hides rather than show
             // a lone light.
             Case{"full fits at exactly half its width", {76, 400}, FlipFit::Step::full, 140},
             Case{"one point short drops the word", {75, 400}, FlipFit::Step::minutes, 94},
             Case{"the clock alone", {44, 44}, FlipFit::Step::minutes, 76},
             Case{"no clock, no pill: never a lone light", {43, 43}, FlipFit::Step::hidden, 0},
             Case{"an unknown side hides it", {400, std::nullopt}, FlipFit::Step::hidden, 0},
         }) {
        const FlipFit::Layout layout = FlipFit::decide(std::nullopt, c.room, kFitWidths);
        EXPECT_EQ(layout.step, c.step) << c.name;
        EXPECT_EQ(layout.left.width, c.width) << c.name;
        EXPECT_FALSE(layout.notch) << c.name;
        EXPECT_EQ(layout.right, FlipFit::Side{}) << c.name;
        EXPECT_EQ(layout.showsTime(), c.step != FlipFit::Step::hidden) << c.name;
    }
}

TEST(FlipFitTest, ShowsTimeStepsAndContentWidths)
{
    // Only the minutes step shows time here; a hidden step does not, even when its left side still
    // holds the clock.
    EXPECT_FALSE((FlipFit::Layout{FlipFit::Step::light, {}, {{FitP::light}, 20, 6}, kFitNotch}.showsTime()));
    EXPECT_TRUE((FlipFit::Layout{FlipFit::Step::minutes, {{FitP::clock}, 76, 8}, {}, kFitNotch}.showsTime()));
    EXPECT_FALSE((FlipFit::Layout{FlipFit::Step::hidden, {{FitP::clock}, 76, 8}, {}, kFitNotch}.showsTime()));
    EXPECT_EQ(FlipFit::stepFromRaw(2), FlipFit::Step::light);
    EXPECT_FALSE(FlipFit::stepFromRaw(4));
    EXPECT_FALSE(FlipFit::stepFromRaw(-1));
    EXPECT_EQ(kFitWidths.content({}), 0);
    // Gaps go by position, not by piece: the first gap is 8 and the second 6, so [word, light] is
    // 40 + 8 + 10.
    EXPECT_EQ(kFitWidths.content({FitP::clock, FitP::light, FitP::word}), 60 + 8 + 10 + 6 + 40);
    EXPECT_EQ(kFitWidths.content({FitP::word, FitP::light}), 40 + 8 + 10);
}

TEST(FlipFitTest, ShelfFrameAndContentSpans)
{
    const BarGeometry::Screen notched{"n", {0, 0, 1440, 900}, {0, 0, 1440, 868}, 32, kFitNotch};
    const FlipFit::Layout beside{FlipFit::Step::minutes, {{FitP::clock}, 76, 8}, {{FitP::light}, 20, 6}, kFitNotch};
    // The screen centre is 720, half the notch is 100 and the left side is 76, so x = 544. The
    // width is 76 + 200 + 20 = 296, and y and height come from the 868 visible top and the 32
    // band.
    EXPECT_EQ(FlipFit::shelfFrame(notched, beside), (ScreenRect{720 - 100 - 76, 868, 296, 32}));
    // The clock span starts after the 8 pad and runs 60, to 68. The light ends 6 from the right
    // edge, at 290, and starts 10 earlier, at 280.
    EXPECT_EQ(FlipFit::contentSpans(beside, kFitWidths), (std::vector<FlipFit::Span>{{8, 68}, {296 - 6 - 10, 290}}));

    const FlipFit::Layout hidden = FlipFit::decide(kFitNotch, {0, 0}, kFitWidths);
    // A hidden layout keeps a zero-width frame at the notch's left edge, 720 − 100 = 620.
    EXPECT_EQ(FlipFit::shelfFrame(notched, hidden), (ScreenRect{620, 868, 0, 32}));
    EXPECT_TRUE(FlipFit::contentSpans(hidden, kFitWidths).empty());

    // A panel 30 high gives the band's height; none gives 24.
    const BarGeometry::Screen paneled{"p", {0, 0, 1440, 900}, {0, 0, 1440, 870}, 0, std::nullopt};
    const FlipFit::Layout pill = FlipFit::decide(std::nullopt, {400, 400}, kFitWidths);
    // The 140-wide pill is centred at 720 − 70 = 650, and the 30-high band gives its height. The
    // bare screen's 2-high band falls back to 24.
    EXPECT_EQ(FlipFit::shelfFrame(paneled, pill), (ScreenRect{650, 870, 140, 30}));
    EXPECT_EQ(FlipFit::contentSpans(pill, kFitWidths), (std::vector<FlipFit::Span>{{8, 132}}));
    const BarGeometry::Screen bare{"b", {0, 0, 1440, 900}, {0, 0, 1440, 898}, 0, std::nullopt};
    EXPECT_EQ(FlipFit::shelfFrame(bare, pill).height, 24);
}

TEST(RingArcTest, DrawnFractionAndArc)
{
    // The fraction is clamped to [0, 1], NaN counts as 0, and nothing is drawn before the ring
    // grows in.
    EXPECT_EQ(RingArc::drawnFraction(0.4, false), 0) << "before it grows in";
    EXPECT_EQ(RingArc::drawnFraction(-0.2, true), 0);
    EXPECT_EQ(RingArc::drawnFraction(1.4, true), 1);
    EXPECT_EQ(RingArc::drawnFraction(std::nan(""), true), 0);
    // The rectangle is inset by half the 5 line width, so it starts at 2.5 and spans 46 − 5 = 41.
    // A quarter fraction sweeps −90 degrees from 90, and a full one sweeps −360.
    EXPECT_EQ(RingArc::arc(46, 5, 0.25), (RingArc::Arc{{2.5, 2.5, 41, 41}, 90, -90}));
    EXPECT_EQ(RingArc::arc(62, 8, 1).sweepDegrees, -360);
}
