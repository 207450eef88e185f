#include "FakeInputActivity.h"
#include "TestMainQueue.h"
#include "sensing/InputClocks.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class InputClocksTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeInputActivity input;
    std::shared_ptr<InputWitness> witness = std::make_shared<InputWitness>(queue.clock());
    InputClocks clocks{queue.clock(), input, *witness};
};

TEST_F(InputClocksTest, TheSmallerOfCounterAndWitnessWinsWhenTheCounterIsUsable)
{
    const double inf = FakeInputActivity::kNever;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double counter;
        std::optional<double> witnessedAgo;
        double expected;
    } cases[] = {
        {"witness fresher than a stale counter", 500, 2, 2},
        {"nothing witnessed", 500, std::nullopt, 500},
        {"no counter", inf, 2, 2},
        {"negative counter", -3, 2, 2},
        {"counter not a number", nan, 2, 2},
        {"neither known", inf, std::nullopt, inf},
    };
    for (const auto& c : cases) {
        auto fresh = std::make_shared<InputWitness>(queue.clock());
        if (c.witnessedAgo) fresh->record(InputKind::mouseDown, queue.now() - std::chrono::duration_cast<WallTime::duration>(Seconds(*c.witnessedAgo)));
        input.any = c.counter;
        EXPECT_EQ(InputClocks(queue.clock(), input, *fresh).secondsSinceAnyInput().count(), c.expected) << c.name;
    }
}

TEST_F(InputClocksTest, KeysStampBothClocksClicksOnlyTheAnyClock)
{
    witness->install(input);
    witness->install(input);
    EXPECT_EQ(input.witnessStarts, 1); // installed once

    input.any = 500;
    input.key = 500;
    input.input(InputKind::keyDown);
    queue.advanceBy(2s);
    input.input(InputKind::mouseDown);
    queue.advanceBy(1s);
    EXPECT_DOUBLE_EQ(clocks.secondsSinceAnyInput().count(), 1);
    EXPECT_DOUBLE_EQ(clocks.secondsSinceKey().count(), 3);
    EXPECT_DOUBLE_EQ(clocks.secondsSinceDeliberateInput().count(), 1);
    EXPECT_DOUBLE_EQ(clocks.counterSinceAnyInput().count(), 500);
}

TEST_F(InputClocksTest, AWitnessStampInTheFutureReadsAsNow)
{
    witness->record(InputKind::scroll, queue.now() + 10s); // the wall clock was set back
    EXPECT_DOUBLE_EQ(witness->sinceAny(queue.now()).count(), 0);
    EXPECT_FALSE(witness->lastKey());
}

TEST_F(InputClocksTest, InputAfterTheWitnessIsGoneGoesNowhere)
{
    // Allocated apart from its count, so its memory is freed the moment the
    // last owner lets go: an event that still reached it would be a
    // use-after-free, which the address sanitizer in the test build reports
    // and ends the run with.
    auto freed = std::make_shared<bool>(false);
    std::shared_ptr<InputWitness> owned(new InputWitness(queue.clock()), [freed](InputWitness* gone) {
        delete gone;
        *freed = true;
    });
    owned->install(input);
    ASSERT_TRUE(input.stream);
    input.input(InputKind::keyDown);
    ASSERT_EQ(owned->lastKey(), queue.now()) << "the stream writes into this witness";

    owned.reset();
    EXPECT_TRUE(*freed) << "the input stream keeps the witness alive";
    // The input thread may deliver a few more before it stops.
    queue.advanceBy(1s);
    input.input(InputKind::keyDown);
    input.input(InputKind::scroll);
}
