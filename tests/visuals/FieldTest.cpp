/*
 * Checks the live background's mood table, the eased Ramp values, the FieldClock that turns wall
 * seconds into field time, and the FieldMath helpers for sprite counts, visibility, seeds and
 * placement. LiveBg::forState picks a mood from a session state and a paused flag. FieldClock is
 * built from one mood and retargeted to another at a given time, easing its energy, colour
 * multiplier and direction separately. The clock counts only the time between advance() calls,
 * with a cap on each step.
 */
#include "visuals/FieldClock.h"
#include "visuals/FieldMath.h"
#include "visuals/LiveBg.h"

#include <gtest/gtest.h>

#include <cmath>

using I = LiveBgIntensity;

TEST(FieldTest, MoodsForStates)
{
    struct Case {
        const char* state;
        bool paused;
        LiveBg bg;
    };
    // States are matched exactly: "Active" and the empty string get the same result. A pause turns
    // even active into the muted mood with both flags off.
    for (const Case& c : {
             Case{"active", false, {true, true, I::calm}},
             Case{"active", true, {false, false, I::muted}},
             Case{"stuck", false, {true, true, I::muted}},
             Case{"failed_to_sync", false, {true, true, I::muted}},
             Case{"interrupted", false, {false, false, I::muted}},
             Case{"completed", false, {false, false, I::still}},
             Case{"missed", true, {false, false, I::muted}},
             Case{"", false, {false, false, I::calm}},
             Case{"Active", false, {false, false, I::calm}},
         }) {
        SCOPED_TRACE(std::string(c.state) + (c.paused ? " paused" : ""));
        EXPECT_EQ(LiveBg::forState(c.state, c.paused), c.bg);
    }
}

TEST(FieldTest, RampsEaseInAndOut)
{
    // Eases from 0 to 1, starting at 10, over 2 seconds, along a cubic in-and-out curve. A quarter
    // of the way through the value is 4 * 0.25^3 = 0.0625, halfway it is 0.5, and three quarters
    // through it is 1 - 0.5 * 0.5^3 = 0.9375.
    const Ramp r{0, 1, 10, 2};
    EXPECT_DOUBLE_EQ(r.value(10), 0);
    EXPECT_DOUBLE_EQ(r.value(9), 0) << "before the start";
    EXPECT_DOUBLE_EQ(r.value(10.5), 4 * 0.25 * 0.25 * 0.25);
    EXPECT_DOUBLE_EQ(r.value(11), 0.5);
    EXPECT_DOUBLE_EQ(r.value(11.5), 1 - 0.5 * std::pow(0.5, 3));
    EXPECT_DOUBLE_EQ(r.value(12), 1);
    // With no duration the target is returned even before the start time.
    EXPECT_DOUBLE_EQ((Ramp{0, 1, 10, 0}.value(5)), 1) << "no duration: the target";

    Ramp mid{0, 1, 0, 1};
    // Retargeting at 0.5, halfway through the ease from 0 to 1, starts a new ease from the current
    // 0.5 toward -1, which has arrived by 1.5.
    mid.retarget(1, 0.5);
    EXPECT_DOUBLE_EQ(mid.startedAt, 0) << "the same target leaves a running ease alone";
    mid.retarget(-1, 0.5);
    EXPECT_DOUBLE_EQ(mid.from, 0.5) << "continues from where the value stands";
    EXPECT_DOUBLE_EQ(mid.value(0.5), 0.5);
    EXPECT_DOUBLE_EQ(mid.value(1.5), -1);
}

TEST(FieldTest, TheClockMovesOneUnitInNineSecondsAndCapsStalls)
{
    FieldClock clock(LiveBg::forState("", false)); // falling, full energy
    clock.advance(100);
    EXPECT_DOUBLE_EQ(clock.t(), 0) << "the first advance only notes the time";
    // Thirty steps of a thirtieth of a second make one second, which is one ninth of a unit.
    for (int i = 1; i <= 30; ++i) clock.advance(100 + i / 30.0);
    EXPECT_NEAR(clock.t(), 1.0 / 9, 1e-12);
    const double before = clock.t();
    // A 4900 s jump counts as only 0.064 s, and the backward step after it adds nothing.
    clock.advance(5000); // a sleeping machine
    EXPECT_NEAR(clock.t() - before, 0.064 / 9, 1e-12);
    clock.advance(4000); // the clock went back
    EXPECT_NEAR(clock.t() - before, 0.064 / 9, 1e-12);

    FieldClock rising(LiveBg::forState("active", false));
    rising.advance(0);
    rising.advance(0.03);
    // The active mood runs the clock backwards.
    EXPECT_NEAR(rising.t(), -0.03 / 9, 1e-12);
    FieldClock muted(LiveBg::forState("stuck", false));
    muted.advance(0);
    muted.advance(0.05);
    // Stuck keeps the energy at 0.42, which slows the clock to 0.6 + 0.4 * 0.42 = 0.768 of full
    // speed.
    EXPECT_NEAR(muted.t(), -0.05 / 9 * (0.6 + 0.4 * 0.42), 1e-12);
}

TEST(FieldTest, FromActiveToStuckEasesTheEnergyOnly)
{
    FieldClock clock(LiveBg::forState("active", false));
    // Energy eases from 1 to 0.42 over 0.6 s, reaching 0.71 halfway at 50.3, while the colour
    // multiplier stays at 1.7 and the direction at -1.
    clock.retarget(LiveBg::forState("stuck", false), 50);
    EXPECT_DOUBLE_EQ(clock.energyNow(50), 1);
    EXPECT_NEAR(clock.energyNow(50.3), 1 - 0.58 * 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(clock.energyNow(50.6), 0.42);
    EXPECT_DOUBLE_EQ(clock.colorMulNow(50.3), 1.7);
    EXPECT_DOUBLE_EQ(clock.dirNow(50.3), -1);

    clock.retarget(LiveBg::forState("stuck", true), 60);
    // Pausing then eases the colour from 1.7 to 1.0, which is 1.35 at its midpoint. It also swings
    // the direction from -1 to 1, passing through 0 at 0.45 s.
    EXPECT_NEAR(clock.colorMulNow(60.25), 1.35, 1e-9) << "the colour eases over 0.5 s";
    EXPECT_NEAR(clock.dirNow(60.45), 0, 1e-9) << "the direction turns over 0.9 s";
    EXPECT_DOUBLE_EQ(clock.energyNow(60.3), 0.42) << "already muted";
}

TEST(FieldTest, CountsVisibilityAndSeeds)
{
    // Counts have a floor of 16, which also covers zero or negative sizes, and a cap of 32.
    EXPECT_EQ(FieldMath::count(780, 422), 16);
    EXPECT_EQ(FieldMath::count(1100, 700), 32) << "37 by the formula, capped";
    EXPECT_EQ(FieldMath::count(0, 0), 16);
    EXPECT_EQ(FieldMath::count(-5, 100), 16);
    EXPECT_EQ(FieldMath::count(900, 500), 22);

    // Visibility is 0 once the threshold passes the energy, and it never exceeds 1.
    EXPECT_DOUBLE_EQ(FieldMath::visibility(0.42, 0.30), 0.6);
    EXPECT_DOUBLE_EQ(FieldMath::visibility(0.42, 0.45), 0);
    EXPECT_DOUBLE_EQ(FieldMath::visibility(1, 0.2), 1);

    // Seeds depend only on index and shape, and the bounds are checked for every index below 32,
    // the count cap.
    for (int i = 0; i < 32; ++i) {
        for (const auto shape : GrowthEngine::kOrnamentShapes) {
            const auto a = FieldMath::seed(i, shape);
            const auto b = FieldMath::seed(i, shape);
            EXPECT_EQ(a.phase, b.phase);
            EXPECT_GE(a.variant, 0);
            EXPECT_LE(a.variant, 2);
            EXPECT_GE(a.speedMul, 0.7);
            EXPECT_LT(a.speedMul, 1.2);
        }
    }
    const auto leaf = FieldMath::seed(0, GrowthEngine::OrnamentShape::leaf);
    EXPECT_GE(leaf.size, 16);
    EXPECT_LT(leaf.size, 28);
}

TEST(FieldTest, PlacementRisesAndFallsThroughTheField)
{
    const auto s = FieldMath::seed(3, GrowthEngine::OrnamentShape::toothed);
    // A quarter into a pass a sprite is a quarter down the field and its
    // margins; the sprite's column holds for the pass.
    const auto at = [&](double f) { return FieldMath::place(3, s, (2 + f - s.phase) / s.speedMul, 1, 1.7, 800, 400); };
    const auto quarter = at(0.25);
    const auto later = at(0.75);
    // Over a pass the sprite travels the 400 px height plus twice its size, so a quarter in is
    // 0.25 * (400 + 2 * size) - size / 2.
    EXPECT_NEAR(quarter.y, 0.25 * (400 + 2 * s.size) - s.size / 2, 1e-6);
    EXPECT_NEAR(later.y, 0.75 * (400 + 2 * s.size) - s.size / 2, 1e-6);
    EXPECT_DOUBLE_EQ(quarter.scale, later.scale);
    // Opacity is the 1.7 passed in, times the seed's base opacity, times its visibility at 1.
    EXPECT_DOUBLE_EQ(later.opacity, 1.7 * s.baseOpacity * FieldMath::visibility(1, s.threshold));
    EXPECT_GE(later.scale, 0.82);
    EXPECT_LE(later.scale, 1.27);
}
