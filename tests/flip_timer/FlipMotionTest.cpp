/*
 * Checks the flip clock's motion math and shelf geometry by calling free functions directly with
 * fixed inputs. The tests cover the timing curve's clamping, the lower flap's angle over time, the
 * flap matrix's fixed hinge, and which faces each phase draws. They then check FlipShelfMetrics:
 * unit sizes, shelf sizes by state, staggered card phases, and widths taken from a fake text
 * measure. No state is shared between the tests.
 */
#include "flip_timer/FlipMotion.h"
#include "flip_timer/FlipShelfMetrics.h"

#include "FakeFlipTimerPanels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace FlipMotion;
using Kind = Faces::Kind;

// Inputs below 0 and NaN give 0, and inputs above 1 give 1. The straight curve (0,0)–(1,1) must
// give y = x within 2e-12, which checks that the curve solver finds the right parameter away from
// the ends.
TEST(FlipMotionTest, TimingCurveEnds)
{
    const Bezier linear{0, 0, 1, 1};
    EXPECT_EQ(kTopFall.y(0), 0);
    EXPECT_EQ(kTopFall.y(-3), 0);
    EXPECT_EQ(kTopFall.y(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(kTopFall.y(1), 1);
    EXPECT_EQ(kTopFall.y(7), 1);
    for (double x : {0.1, 0.25, 0.5, 0.9}) EXPECT_NEAR(linear.y(x), x, 2e-12) << x;
}

// The lower flap stays up at 90° through 380 ms and is flat at 776 ms. It bounces back to 9° at
// 894.8 ms and is flat again from 1040 ms on. A NaN time counts as not started, so it gives 90°.
TEST(FlipMotionTest, BottomLiftFallsBouncesAndSettles)
{
    struct Case {
        double ms;
        double degrees;
    };
    for (const Case& c : {Case{0, 90}, Case{379, 90}, Case{380, 90}, Case{776, 0}, Case{894.8, 9}, Case{1040, 0}, Case{5000, 0}}) {
        EXPECT_NEAR(bottomLift(c.ms), c.degrees, 1e-9) << c.ms << " ms";
    }
    EXPECT_GT(bottomLift(600), 0);
    EXPECT_LT(bottomLift(600), 90);
    EXPECT_GT(bottomLift(960), 0) << "still settling";
    EXPECT_EQ(bottomLift(std::numeric_limits<double>::quiet_NaN()), 90);
}

// At every angle, on both flaps, points on the hinge line (y = u/2 for the upper flap, y = 0 for
// the lower) must map to themselves. At 0° the matrix must leave any point, such as (3, 4), where
// it is.
TEST(FlipMotionTest, TheFlapMatrixKeepsTheAnchorAndTheHingeInPlace)
{
    const double u = 20, w = 14;
    for (double degrees : {0.0, 30.0, 60.0, 89.0}) {
        for (bool upper : {true, false}) {
            const auto m = flapMatrix(degrees, w, u, upper);
            const double hingeY = upper ? u / 2 : 0;
            for (double x : {0.0, w / 2, w}) {
                const auto p = apply(m, x, hingeY);
                EXPECT_NEAR(p[0], x, 1e-9) << degrees << (upper ? " upper" : " lower");
                EXPECT_NEAR(p[1], hingeY, 1e-9) << degrees << (upper ? " upper" : " lower");
            }
            // Checking that the far edge grows wider than `w` shows the perspective term is
            // applied, and not just a vertical squash.
            if (degrees > 0) {
                // The far edge swings toward the hinge, and nearer the eye, so wider.
                const double farY = upper ? 0 : u / 2;
                const auto left = apply(m, 0, farY);
                const auto right = apply(m, w, farY);
                EXPECT_LT(std::abs(left[1] - hingeY), u / 2);
                EXPECT_GT(right[0] - left[0], w);
            }
        }
    }
    const auto flat = flapMatrix(0, w, u, true);
    const auto p = apply(flat, 3, 4);
    EXPECT_NEAR(p[0], 3, 1e-12);
    EXPECT_NEAR(p[1], 4, 1e-12);
}

// No phase means still. Any phase below 1040 ms, negative ones included, means flipping. With
// reduce set, the clock cross-fades until 450 ms.
TEST(FlipMotionTest, FacesByPhase)
{
    struct Case {
        const char* name;
        std::optional<double> phase;
        bool reduce;
        Kind kind;
    };
    for (const Case& c : {
             Case{"no flip", std::nullopt, false, Kind::still},
             Case{"not started yet", -50, false, Kind::flipping},
             Case{"upper flap falling", 200, false, Kind::flipping},
             Case{"lower flap settling", 1000, false, Kind::flipping},
             Case{"done at 1040", 1040, false, Kind::still},
             Case{"cross-fade", 200, true, Kind::crossFade},
             Case{"cross-fade done at 450", 450, true, Kind::still},
         }) {
        EXPECT_EQ(faces(c.phase, c.reduce).kind, c.kind) << c.name;
    }
    // Before the flip starts, only the top face is drawn, with the old character unshaded. At 380
    // ms the upper flap is past 89.5° and the lower flap is still up, so neither is drawn. By 700
    // ms the lower face is drawn.
    const auto waiting = faces(-50, false);
    EXPECT_TRUE(waiting.drawTop);
    EXPECT_FALSE(waiting.drawBottom);
    EXPECT_EQ(waiting.topShade, 0) << "the old character whole, not darkened";
    EXPECT_EQ(waiting.oldLowerShade, 0);

    EXPECT_FALSE(faces(380, false).drawTop) << "the upper flap is edge-on from 89.5°";
    EXPECT_FALSE(faces(380, false).drawBottom);
    EXPECT_TRUE(faces(700, false).drawBottom);
    const auto nearEdge = faces(379, false);
    EXPECT_EQ(nearEdge.drawTop, nearEdge.topAngle < 89.5);
    // 225 ms is half of the 450 ms cross-fade, so the fade value must be the cross-fade curve at
    // 0.5.
    EXPECT_NEAR(faces(225, true).crossFade, kCrossFade.y(0.5), 1e-12);
}

TEST(FlipShelfMetricsTest, UnitWidthsAndTheShelf)
{
    // Unit sizes for text sizes 24 and 32 are 17 and 23, and small sizes are floored at 14.
    EXPECT_EQ(FlipShelfMetrics::unit(24), 17);
    EXPECT_EQ(FlipShelfMetrics::unit(32), 23);
    EXPECT_EQ(FlipShelfMetrics::unit(10), 14) << "never under 14";

    // The notched layout is 100 left + 200 notch + 60 right = 360 wide. The pill has one 120-point
    // side. `hidden` is the notched layout with the hidden step, which must zero all four numbers.
    FlipFit::Layout notched;
    notched.step = FlipFit::Step::full;
    notched.notch = 200;
    notched.left.width = 100;
    notched.right.width = 60;
    FlipFit::Layout pill;
    pill.step = FlipFit::Step::full;
    pill.left.width = 120;
    FlipFit::Layout hidden = notched;
    hidden.step = FlipFit::Step::hidden;

    struct Case {
        const char* name;
        FlipFit::Layout layout;
        std::optional<double> notchWidth;
        bool grown, reduce, hover, pressed;
        FlipShelfMetrics::Shelf expected; // W, S, dx, D
    };
    // A closed pill shrinks to 60 % of 120, which is 72. Closed under the notch, the shelf shrinks
    // to the 200-point notch width with dx 20. Under reduced motion, the closed shelf keeps its
    // full 360. Hovering drops the shelf 3 points and pressing drops it 1.5.
    for (const Case& c : {
             Case{"grown beside the notch", notched, 200.0, true, false, false, false, {360, 360, 0, 0}},
             Case{"closed under the notch", notched, 200.0, false, false, false, false, {360, 200, 20, 0}},
             Case{"closed under reduced motion keeps its width", notched, 200.0, false, true, true, false, {360, 360, 0, 0}},
             Case{"the closed pill is 60 %", pill, std::nullopt, false, false, false, false, {120, 72, 0, 0}},
             Case{"hovered hangs 3 points lower", pill, std::nullopt, true, false, true, false, {120, 120, 0, 3}},
             Case{"pressed, 1.5", pill, std::nullopt, true, false, true, true, {120, 120, 0, 1.5}},
             Case{"hidden draws nothing", hidden, 200.0, true, false, false, false, {0, 0, 0, 0}},
         }) {
        EXPECT_EQ(FlipShelfMetrics::shelf(c.layout, c.notchWidth, c.grown, c.reduce, c.hover, c.pressed), c.expected) << c.name;
    }
}

// From 1,0,0 to 0,5,9 all three digit cards change. Card 1 gets the full 500 ms, and each later
// changed card runs 90 ms behind the one before: 410, then 320.
TEST(FlipShelfMetricsTest, ChangedCardsFlipNinetyMillisecondsApart)
{
    const std::array<std::string, 4> now{"", "0", "5", "9"};
    const std::array<std::string, 4> before{"", "1", "0", "0"};
    EXPECT_EQ(FlipShelfMetrics::cardPhase(now, before, 1, 500, false, false), 500);
    EXPECT_EQ(FlipShelfMetrics::cardPhase(now, before, 2, 500, false, false), 410);
    EXPECT_EQ(FlipShelfMetrics::cardPhase(now, before, 3, 500, false, false), 320);
    // Reduced motion gives every card the same phase. Without previous cards there is no flip.
    EXPECT_EQ(FlipShelfMetrics::cardPhase(now, before, 3, 500, true, false), 500) << "unstaggered under reduced motion";
    EXPECT_EQ(FlipShelfMetrics::cardPhase(now, std::nullopt, 3, 500, false, false), std::nullopt);
    const std::array<std::string, 4> lastOnly{"", "0", "5", "8"};
    // When only the last card changes, it starts with no delay. A card whose face did not change
    // gets no phase.
    EXPECT_EQ(FlipShelfMetrics::cardPhase(lastOnly, now, 3, 40, false, false), 40) << "a lone change starts at once";
    EXPECT_EQ(FlipShelfMetrics::cardPhase(lastOnly, now, 2, 40, false, false), std::nullopt);
    // Entering overtime: the sign flips first, the digits after it.
    const std::array<std::string, 4> over{"+", "0", "0", "1"};
    const std::array<std::string, 4> up{"", "0", "0", "0"};
    // Going from 0,0,0 to +0,0,1 changes the sign card and the last card. The sign gets the full
    // 100 ms, and the last digit runs 90 ms behind, at 10.
    EXPECT_EQ(FlipShelfMetrics::cardPhase(over, up, 0, 100, false, true), 100);
    EXPECT_EQ(FlipShelfMetrics::cardPhase(over, up, 3, 100, false, true), 10);
}

// The fake measure gives 6 points a character plus kerning, so every expected width can be worked
// out by hand.
TEST(FlipShelfMetricsTest, MomentAndCaptionWidthsFromTheMeasure)
{
    FakeFlipTextMeasure measure; // 6 points a character, plus kerning
    // "5 minutes left." is 15 characters: 90; "5 MINUTES" 9 × 6.9 = 62.1.
    EXPECT_EQ(FlipShelfMetrics::momentWidth(FlipMoments::Moment::fiveLeft, 1, measure), 90 + 26);
    // The time's-up sentence (51 characters, 306) is capped at 240, or 312 at 1.3.
    EXPECT_EQ(FlipShelfMetrics::momentWidth(FlipMoments::Moment::timesUp, 1, measure), 240);
    EXPECT_EQ(FlipShelfMetrics::momentWidth(FlipMoments::Moment::timesUp, 1.3, measure), 312);
    EXPECT_EQ(FlipShelfMetrics::captionSize(1.3), 14);
    // "LEFT" at 11 points, kerning 1.32: 4 × 7.32 = 29.28, rounded up.
    EXPECT_EQ(FlipShelfMetrics::captionWidth(FlipReading::Caption::left, 1, measure), 30);
    // For a default reading at text size 24 and factor 1, the unit is 17. The clock is 2.41 units
    // wide and the light is 5 points.
    const auto widths = FlipShelfMetrics::widths(FlipReading{}, 24, 1, measure);
    EXPECT_NEAR(widths.clock, 2.41 * 17, 1e-9);
    EXPECT_EQ(widths.light, 5) << "max(round(0.24 × 17), 5)";
    EXPECT_EQ(widths.outerPad, 8);
}
