/*
 * Drives Typewriter on a virtual main queue in ticks of 1/22 s and checks how much of the target
 * text is shown after each tick, counted in user-perceived characters. FakeDisplayOptions switches
 * reduce motion on. onFinished is counted so each test can check that finishing is reported once,
 * later on the queue, and not at all for a cleared text.
 */
#include "coach/Typewriter.h"

#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"
#include "platform/Utf8Text.h"

#include <gtest/gtest.h>

namespace {

// One reveal step. Advancing by kTick * n lets n steps run: two ticks over "Hello" show "He".
constexpr Seconds kTick{1.0 / 22.0};

class TypewriterTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    Typewriter typewriter{queue, display};
    int finished = 0;

    void SetUp() override
    {
        typewriter.onFinished = [this] { ++finished; };
    }

    std::size_t shownLength() const { return Utf8Text::length(typewriter.shown()); }
};

// Each step is a twelfth of what is still hidden, rounded up: 120 gives 10, 110 gives 10, 100
// gives 9, 91 gives 8. For 1000 characters a twelfth would be 84, yet the first tick shows 40, so
// a step has a ceiling.
TEST_F(TypewriterTest, StepsShrinkFromATwelfth)
{
    typewriter.type(std::string(120, 'a'));
    std::vector<std::size_t> steps;
    std::size_t before = 0;
    for (int i = 0; i < 4; ++i) {
        queue.advanceBy(kTick);
        steps.push_back(shownLength() - before);
        before = shownLength();
    }
    EXPECT_EQ(steps, (std::vector<std::size_t>{10, 10, 9, 8}));

    typewriter.type(std::string(1000, 'b'));
    queue.advanceBy(kTick);
    EXPECT_EQ(shownLength(), 40u);
    queue.advanceBy(Seconds(60));
    EXPECT_EQ(typewriter.shown().size(), 1000u);
    EXPECT_FALSE(typewriter.revealing());
    EXPECT_EQ(finished, 1);
}

// The four visible characters take one tick each. The combining accent and the skin-tone modifier
// stay with the letter or emoji they follow.
TEST_F(TypewriterTest, CountsWhatTheUserSeesAsOneCharacter)
{
    const std::string text = "e\u0301\U0001F44D\U0001F3FDok"; // an accented e, a toned thumbs-up, then two letters
    typewriter.type(text);
    queue.advanceBy(kTick);
    EXPECT_EQ(typewriter.shown(), "e\u0301");
    queue.advanceBy(kTick);
    EXPECT_EQ(typewriter.shown(), "e\u0301\U0001F44D\U0001F3FD");
    queue.advanceBy(kTick * 3);
    EXPECT_EQ(typewriter.shown(), text);
}

TEST_F(TypewriterTest, EmptyTextFinishesLaterOnce)
{
    typewriter.type("");
    EXPECT_EQ(finished, 0) << "never inside the call";
    queue.runUntilIdle();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(typewriter.revealing());
}

TEST_F(TypewriterTest, ReduceMotionShowsAtOnce)
{
    display.setReduceMotion(true);
    typewriter.type("Back to it.");
    EXPECT_EQ(typewriter.shown(), "Back to it.");
    queue.runUntilIdle();
    EXPECT_EQ(finished, 1);
}

// Text that extends what is shown continues from there. A retarget that does not extend the target
// is ignored. A type() with unrelated text starts again from empty.
TEST_F(TypewriterTest, GrowingTextKeepsWhatIsShown)
{
    typewriter.type("Hello");
    queue.advanceBy(kTick * 2);
    EXPECT_EQ(typewriter.shown(), "He");
    typewriter.type("Hello there");
    EXPECT_EQ(typewriter.shown(), "He");
    EXPECT_TRUE(typewriter.revealing());
    typewriter.retarget("Hi");
    EXPECT_EQ(typewriter.target(), "Hello there");
    typewriter.type("Other");
    EXPECT_EQ(typewriter.shown(), "");
}

// clear() stops the reveal without calling onFinished, even after five seconds of queue time.
TEST_F(TypewriterTest, ClearDoesNotFinish)
{
    typewriter.type("Hello");
    queue.advanceBy(kTick);
    typewriter.clear();
    queue.advanceBy(Seconds(5));
    EXPECT_EQ(typewriter.shown(), "");
    EXPECT_EQ(finished, 0);
}

} // namespace
