/*
 * Drives OnceHintState with a test queue whose clock moves only when a test calls wait, counting
 * claim callbacks and recording each openChanged value in order. Being eligible and in front opens
 * the hint at once and starts a two-second timer that claims once. Leaving the front, the owner
 * closing it, or disappearing stops the timer, and the next visit waits a full two seconds again.
 * An open set by the owner is not timed until some later change, and an instance that has claimed
 * never claims again.
 */
#include "kit/OnceHintState.h"

#include "TestMainQueue.h"

#include <gtest/gtest.h>

namespace {
struct HintFixture {
    TestMainQueue queue;
    int claims = 0;
    std::vector<bool> opens;
    // Both callbacks capture this, so the fixture must not be copied or moved.
    OnceHintState hint{queue.clock(), queue,
                       {.claim = [this] { ++claims; }, .openChanged = [this](bool open) { opens.push_back(open); }}};

    void wait(double seconds) { queue.advanceBy(Seconds(seconds)); }
};
} // namespace

TEST(OnceHintStateTest, EligibleAndInFrontOpensAtOnceAndIsClaimedAfterTwoSeconds)
{
    HintFixture f;
    f.hint.appear(true, true);
    EXPECT_TRUE(f.hint.open());
    // 1.99 + 0.01 lands exactly on two seconds, so the claim fires at the boundary and not a
    // moment before.
    f.wait(1.99);
    EXPECT_EQ(f.claims, 0);
    f.wait(0.01);
    EXPECT_EQ(f.claims, 1);
    EXPECT_TRUE(f.hint.claimed());
    EXPECT_TRUE(f.hint.open()) << "claiming does not close the hint";
    f.wait(10);
    EXPECT_EQ(f.claims, 1);
}

TEST(OnceHintStateTest, LeavingTheFrontBeforeTwoSecondsClosesAndTheNextVisitWaitsAFullTwo)
{
    HintFixture f;
    f.hint.appear(true, true);
    f.wait(1.9);
    f.hint.setInFront(false);
    EXPECT_FALSE(f.hint.open());
    EXPECT_FALSE(f.hint.timing());
    f.wait(5);
    EXPECT_EQ(f.claims, 0);

    f.hint.setInFront(true);
    EXPECT_TRUE(f.hint.open());
    f.wait(1.9);
    EXPECT_EQ(f.claims, 0);
    f.wait(0.1);
    EXPECT_EQ(f.claims, 1);
    // Every open and close is reported once, in order: open, closed on leaving, open again.
    EXPECT_EQ(f.opens, (std::vector<bool>{true, false, true}));
}

TEST(OnceHintStateTest, NeverEligibleNeverOpens)
{
    HintFixture f;
    f.hint.appear(false, false);
    for (bool front : {true, false, true})
        f.hint.setInFront(front);
    f.wait(5);
    EXPECT_FALSE(f.hint.open());
    EXPECT_TRUE(f.opens.empty());
    EXPECT_EQ(f.claims, 0);
}

TEST(OnceHintStateTest, LosingEligibilityWhileOpenNeitherClosesNorStopsTheClaim)
{
    HintFixture f;
    f.hint.appear(true, true);
    f.wait(1);
    f.hint.setEligible(false);
    EXPECT_TRUE(f.hint.open());
    f.wait(1);
    EXPECT_EQ(f.claims, 1);
}

TEST(OnceHintStateTest, TheOwnersGotItStopsTheWaitAndClaimsNothing)
{
    HintFixture f;
    f.hint.appear(true, true);
    f.wait(1);
    f.hint.setOpen(false);
    EXPECT_FALSE(f.hint.timing());
    f.wait(5);
    EXPECT_EQ(f.claims, 0);
}

TEST(OnceHintStateTest, AnOpenSetByTheOwnerIsNotTimedUntilSomethingChanges)
{
    HintFixture f;
    f.hint.appear(false, true);
    f.hint.setOpen(true);
    f.wait(5);
    EXPECT_EQ(f.claims, 0);
    // Any later change starts the timer, even though the hint was already open.
    f.hint.setEligible(true); // the next change times it
    EXPECT_TRUE(f.hint.timing());
    f.wait(2);
    EXPECT_EQ(f.claims, 1);
}

TEST(OnceHintStateTest, DisappearingAlwaysClosesAndAClaimedInstanceNeverClaimsAgain)
{
    HintFixture f;
    f.hint.appear(true, true);
    f.wait(2);
    f.hint.disappear();
    EXPECT_FALSE(f.hint.open());
    EXPECT_FALSE(f.hint.timing());

    f.hint.appear(true, true);
    EXPECT_TRUE(f.hint.open());
    f.wait(5);
    EXPECT_EQ(f.claims, 1);
}
