/*
 * Pins the numbers of BarMotion: the two springs, the frame of the card fold for a given time
 * since show or hide, and the breath of the listening line. Every function here takes plain time
 * values, so the checks run on exact instants without a queue.
 */
#include "coach_panel/BarMotion.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(BarMotionTest, SpringsStartAtZeroOvershootALittleAndSettle)
{
    // Each spring is sampled at 240 Hz over 1.5 s. The peak must lie between 1 and 1.05, and at
    // springSettles it must be within 0.001 of 1.
    for (const auto& spring : {BarMotion::kUnfold, BarMotion::kFold}) {
        EXPECT_EQ(BarMotion::springValue(spring, 0s), 0);
        double peak = 0;
        for (double t = 0; t < 1.5; t += 1.0 / 240) peak = std::max(peak, BarMotion::springValue(spring, Seconds{t}));
        EXPECT_GT(peak, 1.0) << "an underdamped spring swings past its end";
        EXPECT_LT(peak, 1.05);
        const auto settles = BarMotion::springSettles(spring);
        EXPECT_GT(settles, Seconds{0.2});
        EXPECT_LT(settles, Seconds{1.0});
        EXPECT_NEAR(BarMotion::springValue(spring, settles), 1.0, 0.001);
    }
}

// The table gives ranges, not exact values, because the spring overshoots. Showing keeps opacity
// at 0 while the surface unfolds. Hiding keeps the surface whole while the content fades. Reduce
// motion never folds, so unfolded stays at 1.
TEST(BarMotionTest, ShowingUnfoldsFirstAndHidingFadesFirst)
{
    struct Case {
        const char* name;
        bool shown;
        Seconds at;
        bool reduce;
        double unfoldedMin, unfoldedMax, opacityMin, opacityMax;
    };
    const std::vector<Case> cases = {
        {"show: the content waits while the surface unfolds", true, 0.1s, false, 0.3, 1.05, 0, 0},
        {"show: the content fades in after 0.14 s", true, 0.2s, false, 0.5, 1.05, 0.1, 0.99},
        {"show: settled", true, 2s, false, 1, 1, 1, 1},
        {"hide: the surface waits 0.06 s", false, 0.05s, false, 1, 1, 0.01, 0.99},
        {"hide: the content is gone after 0.12 s", false, 0.13s, false, 0.3, 1, 0, 0},
        {"hide: settled in the pill", false, 2s, false, 0, 0, 0, 0},
        {"reduce motion: no fold, a plain fade in", true, 0.1s, true, 1, 1, 0.1, 0.99},
        {"reduce motion: faded out after 0.2 s", false, 0.2s, true, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const auto f = BarMotion::frame(c.shown, c.at, c.reduce);
        EXPECT_GE(f.unfolded, c.unfoldedMin) << c.name;
        EXPECT_LE(f.unfolded, c.unfoldedMax) << c.name;
        EXPECT_GE(f.opacity, c.opacityMin) << c.name;
        EXPECT_LE(f.opacity, c.opacityMax) << c.name;
    }
    // The hidden offset holds both at rest after hiding and at the very start of showing.
    EXPECT_EQ(BarMotion::frame(false, 2s, false).offset, BarMotion::kHiddenOffset);
    EXPECT_EQ(BarMotion::frame(true, 0s, false).offset, BarMotion::kHiddenOffset);
    // At 0.3 s the spring is still moving, while the reduced fade is already done at 0.2 s.
    EXPECT_FALSE(BarMotion::frame(true, 0.3s, false).settled);
    EXPECT_TRUE(BarMotion::frame(true, 0.2s, true).settled);
}

TEST(BarMotionTest, TheListeningLineBreathesBetweenAThirdAndWholeUnlessMotionIsReduced)
{
    // A breath lasts 2.4 s. It is 0.3 at the low (0 s), 1 at the high (1.2 s) and 0.65 a
    // quarter-period either side. Under reduce motion it holds at 1.
    EXPECT_NEAR(BarMotion::breath(0s, false), 0.3, 1e-9);
    EXPECT_NEAR(BarMotion::breath(0.6s, false), 0.65, 1e-9);
    EXPECT_NEAR(BarMotion::breath(1.2s, false), 1.0, 1e-9);
    EXPECT_NEAR(BarMotion::breath(2.4s, false), 0.3, 1e-9);
    EXPECT_NEAR(BarMotion::breath(3.0s, false), 0.65, 1e-9);
    EXPECT_EQ(BarMotion::breath(0.6s, true), 1.0);
}

} // namespace
