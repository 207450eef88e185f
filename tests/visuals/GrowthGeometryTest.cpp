/*
 * Checks the tree geometry, the ornament shape sequences and canopy allocation, and the
 * GrowthTreeLook helpers for counts, sway, settling and fading. treeGeometry takes a stage, a
 * progress, a seed, a width and a height. It returns limbs as three-point curves with a depth and
 * a width, anchors for ornaments, and a reach. allocateCanopy then places ornaments from a mix
 * onto those anchors. The tests sweep a thousand seeds for properties that must hold for each of
 * them, and pin exact counts at edge sizes.
 */
#include "visuals/GrowthGeometry.h"
#include "visuals/GrowthTreeLook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace GrowthEngine;

namespace {

std::vector<double> treeSeeds()
{
    std::vector<double> seeds;
    // A thousand seeds spaced 14.2857 apart and offset by 0.37 cover a wide spread of values.
    for (int i = 0; i < 1000; ++i) seeds.push_back(i * 14.2857 + 0.37);
    return seeds;
}

int countOf(const std::vector<OrnamentShape>& shapes, OrnamentShape s) { return static_cast<int>(std::count(shapes.begin(), shapes.end(), s)); }

} // namespace

TEST(GrowthGeometryTest, OverAThousandSeedsNothingLiesRightOfTheBase)
{
    for (const double seed : treeSeeds()) {
        for (const int stage : {1, 4, 7}) {
            const auto geo = treeGeometry(stage, 0.6, seed, 240, 600);
            // The base sits at 91 % of the width. No point of any limb may lie right of it, nor
            // right of that limb's own start, so each limb stays at or left of where it begins.
            const double baseX = 0.91 * 240;
            for (const auto& l : geo.limbs) {
                for (const auto& p : {l.p0, l.p1, l.p2}) {
                    ASSERT_LE(p.x, baseX + 1e-9) << "seed " << seed << " stage " << stage;
                    ASSERT_LE(p.x, l.p0.x + 1e-9);
                }
                // Limbs go at most 6 deep and are never drawn thinner than 0.8.
                ASSERT_LE(l.depth, 6);
                ASSERT_GE(l.w, 0.8);
            }
            ASSERT_GT(geo.anchors.size(), 0u);
        }
    }
}

TEST(GrowthGeometryTest, DoublingTheSizeDoublesEveryPoint)
{
    for (const double seed : treeSeeds()) {
        // Geometry scales linearly with size: positions double, stroke widths and anchor angles
        // stay the same, and the limb and anchor counts match.
        const auto a = treeGeometry(6, 0.4, seed, 200, 500);
        const auto b = treeGeometry(6, 0.4, seed, 400, 1000);
        ASSERT_EQ(a.limbs.size(), b.limbs.size());
        ASSERT_EQ(a.anchors.size(), b.anchors.size());
        for (std::size_t i = 0; i < a.limbs.size(); ++i) {
            ASSERT_NEAR(b.limbs[i].p2.x, 2 * a.limbs[i].p2.x, 1e-6);
            ASSERT_NEAR(b.limbs[i].p1.y, 2 * a.limbs[i].p1.y, 1e-6);
            ASSERT_NEAR(b.limbs[i].w, a.limbs[i].w, 1e-9);
        }
        for (std::size_t i = 0; i < a.anchors.size(); ++i) {
            ASSERT_NEAR(b.anchors[i].x, 2 * a.anchors[i].x, 1e-6);
            ASSERT_NEAR(b.anchors[i].angle, a.anchors[i].angle, 1e-9);
        }
    }
}

TEST(GrowthGeometryTest, EdgeShapes)
{
    struct Case {
        const char* name;
        int stage;
        double progress, W, H;
        std::size_t limbs, anchors;
        double reach;
    };
    for (const Case& c : {
             // Stage 0 has no limbs and reaches 0.08 of the height: 48 at 600 and 4 at 50. Stage 1
             // has one trunk and three anchors, reaching 0.26 * 600 = 156. Heights of 4 and 8 give
             // nothing and a reach of 0. A zero width gives no limbs or anchors while the reach
             // stays 450.
             Case{"stage 0: nothing, reach 0.08 H", 0, 0.5, 200, 600, 0, 0, 48},
             Case{"stage 0 in a short view: reach H - 8", 0, 0.5, 200, 50, 0, 0, 4},
             Case{"stage 1: one trunk, a tip and two sides", 1, 0.5, 200, 600, 1, 3, 156},
             Case{"H = 4: empty, never mirrored", 5, 1, 200, 4, 0, 0, 0},
             Case{"H = 8: empty", 5, 1, 200, 8, 0, 0, 0},
             Case{"no width: empty", 5, 1, 0, 600, 0, 0, 450},
         }) {
        SCOPED_TRACE(c.name);
        const auto geo = treeGeometry(c.stage, c.progress, 41.0, c.W, c.H);
        EXPECT_EQ(geo.limbs.size(), c.limbs);
        EXPECT_EQ(geo.anchors.size(), c.anchors);
        EXPECT_DOUBLE_EQ(geo.reach, c.reach);
        EXPECT_GE(geo.reach, 0);
    }
}

TEST(GrowthGeometryTest, TheTrunkOfStageOneGrowsWithProgressToItsFullHeight)
{
    for (const double seed : {0.0, 17.0, 5180.142857142857}) {
        const auto full = treeGeometry(1, 1, seed, 200, 600);
        const auto sprout = treeGeometry(1, 0, seed, 200, 600);
        const auto over = treeGeometry(1, 7, seed, 200, 600);
        const auto under = treeGeometry(1, -3, seed, 200, 600);
        ASSERT_EQ(full.limbs.size(), 1u);
        // The full trunk rises min(0.26 H, H - 8) = 156 above the bottom. At progress 0 it rises
        // 35 % of that, and progress is clamped to the range 0 to 1.
        EXPECT_NEAR(600 - full.limbs[0].p2.y, std::min(0.26 * 600, 592.0), 1e-9);
        EXPECT_NEAR(600 - sprout.limbs[0].p2.y, 0.35 * (600 - full.limbs[0].p2.y), 1e-9);
        EXPECT_EQ(over.limbs[0].p2, full.limbs[0].p2) << "progress above 1 counts as 1";
        EXPECT_EQ(under.limbs[0].p2, sprout.limbs[0].p2) << "below 0 counts as 0";
    }
}

TEST(GrowthGeometryTest, ShapeSequences)
{
    struct Case {
        const char* name;
        int n;
        OrnamentMix mix;
        int leaves, toothed, blossoms;
    };
    for (const Case& c : {
             // Counts follow the mix's weights, with the leftover going to leaf. Shapes without
             // weight get none, and weights that are all zero give nothing. The same seed gives
             // the same sequence.
             Case{"10 places: the leftover to leaf", 10, ornamentMix(), 5, 4, 1},
             Case{"32 places", 32, ornamentMix(), 15, 14, 3},
             Case{"none", 0, ornamentMix(), 0, 0, 0},
             Case{"weights all 0", 5, {{OrnamentShape::leaf, 0}}, 0, 0, 0},
             Case{"a shape missing", 3, {{OrnamentShape::blossom, 1}}, 0, 0, 3},
         }) {
        SCOPED_TRACE(c.name);
        const auto shapes = shapeSequence(c.n, c.mix, 41.0);
        EXPECT_EQ(countOf(shapes, OrnamentShape::leaf), c.leaves);
        EXPECT_EQ(countOf(shapes, OrnamentShape::toothed), c.toothed);
        EXPECT_EQ(countOf(shapes, OrnamentShape::blossom), c.blossoms);
    }
    EXPECT_EQ(shapeSequence(32, ornamentMix(), 41.0), shapeSequence(32, ornamentMix(), 41.0));
}

TEST(GrowthGeometryTest, TheCanopyTakesOneOrnamentPerAnchorAtMost)
{
    const auto geo = treeGeometry(3, 0.5, 12.0, 200, 600);
    // Each anchor takes at most one ornament: asking for 1000 yields as many as there are anchors,
    // asking for 3 yields 3, and asking for 0 yields none.
    EXPECT_EQ(allocateCanopy(geo.anchors, ornamentMix(), 1000, 12.0).size(), geo.anchors.size());
    EXPECT_EQ(allocateCanopy(geo.anchors, ornamentMix(), 3, 12.0).size(), 3u);
    EXPECT_TRUE(allocateCanopy(geo.anchors, ornamentMix(), 0, 12.0).empty());
    // The same anchors carry ornaments at another size.
    const auto big = treeGeometry(3, 0.5, 12.0, 400, 1200);
    const auto a = allocateCanopy(geo.anchors, ornamentMix(), 5, 12.0);
    const auto b = allocateCanopy(big.anchors, ornamentMix(), 5, 12.0);
    for (std::size_t j = 0; j < a.size(); ++j) {
        // At double size the same anchors get the same shapes at doubled positions.
        EXPECT_NEAR(b[j].at.x, 2 * a[j].at.x, 1e-6);
        EXPECT_EQ(b[j].shape, a[j].shape);
    }
}

TEST(GrowthTreeLookTest, OrnamentCountsSwayAndSettle)
{
    using namespace GrowthTreeLook;
    // Counts scale by the factor and round half away from zero, so 30 * 0.35 = 10.5 becomes 11;
    // the cap is 46, which also holds at stage 7.
    EXPECT_EQ(ornamentCount(30, 1), 30);
    EXPECT_EQ(ornamentCount(30, 0.35), 11) << "10.5 rounds away from zero";
    EXPECT_EQ(ornamentCount(200, 1), 46) << "capped";
    const auto stage7 = GrowthEngine::treeGeometry(7, 1, 3.0, 240, 700);
    EXPECT_LE(ornamentCount(stage7.anchors.size(), 1), 46);

    // Sway is 9 / n capped at 0.05: 9 / 79 and 9 / 100 both hit the cap, and 9 / 300 = 0.03.
    EXPECT_DOUBLE_EQ(swayAmplitude(79), 0.05);
    EXPECT_DOUBLE_EQ(swayAmplitude(100), 0.05) << "9 / 100 is more than the cap";
    EXPECT_DOUBLE_EQ(swayAmplitude(300), 0.03);
    // A ring's share works out to (ring + 1) / (depth + 1) in all three cases.
    EXPECT_DOUBLE_EQ(ringShare(6, 6), 1) << "the outermost ring turns fully";
    EXPECT_DOUBLE_EQ(ringShare(0, 6), 1.0 / 7) << "the trunk of a deep tree barely";
    EXPECT_DOUBLE_EQ(ringShare(0, 0), 1) << "a tree of depth 0 turns whole";

    // Settling happens only on a rise from a known stage with motion allowed.
    EXPECT_TRUE(settlesOn(3, 4, false)) << "a rise settles";
    EXPECT_FALSE(settlesOn(4, 3, false)) << "a fall is immediate";
    EXPECT_FALSE(settlesOn(3, 4, true)) << "reduced motion is immediate";
    EXPECT_FALSE(settlesOn(-1, 4, false)) << "not on first appearance";
    // Settling starts at 35 % of the target opacity and a 10 px offset. settleAt runs from 0 at
    // time 0 to 1 at 1.4 and passes the midpoint early.
    EXPECT_DOUBLE_EQ(settleOpacity(0, 0.22), 0.35 * 0.22);
    EXPECT_DOUBLE_EQ(settleOpacity(1, 0.22), 0.22);
    EXPECT_DOUBLE_EQ(settleOffset(0), 10);
    EXPECT_DOUBLE_EQ(settleAt(0), 0);
    EXPECT_DOUBLE_EQ(settleAt(1.4), 1);
    EXPECT_GT(settleAt(0.7), 0.5) << "eases out";

    // Under a heading, the upper left fades to 0.18, while a point at 170, past 82 % of 200 (that
    // is, 164), stays opaque.
    EXPECT_DOUBLE_EQ(fadeOpacity(10, 1, 200, 0), 1) << "no heading: all opaque";
    EXPECT_DOUBLE_EQ(fadeOpacity(10, 10, 200, 100), 0.18) << "upper left under a heading";
    EXPECT_DOUBLE_EQ(fadeOpacity(170, 10, 200, 100), 1) << "right of 82 % of the width";
}
