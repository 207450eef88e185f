#include "TestWindow.h"
#include "platform/LiveInputActivity.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

// Input played with xdotool on the virtual display of scripts/test-session.
class LiveInputActivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
        ASSERT_TRUE(input.startWitness([this](InputKind kind) {
            std::lock_guard lock(mutex);
            kinds.push_back(kind);
        }));
        // The witness thread selects its events on its own connection; a
        // first key proves it listens before the cases start.
        ASSERT_TRUE(waitFor([&] {
            TestWindow::run({"xdotool", "key", "a"});
            return count() > 0;
        }));
        std::lock_guard lock(mutex);
        kinds.clear();
    }

    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return kinds.size();
    }

    std::mutex mutex;
    std::vector<InputKind> kinds;
    LiveInputActivity input; // last: its thread stops before what it records into goes
};

TEST_F(LiveInputActivityTest, KeysClicksAndScrollsAreWitnessedModifiersAloneAreNot)
{
    ASSERT_TRUE(TestWindow::run({"xdotool", "key", "shift"}));
    ASSERT_TRUE(TestWindow::run({"xdotool", "key", "x"}));
    ASSERT_TRUE(TestWindow::run({"xdotool", "click", "1"}));
    ASSERT_TRUE(TestWindow::run({"xdotool", "click", "4"}));
    ASSERT_TRUE(waitFor([&] { return count() >= 3; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(kinds, (std::vector<InputKind>{InputKind::keyDown, InputKind::mouseDown, InputKind::scroll}));
}

TEST_F(LiveInputActivityTest, TheSystemCounterFollowsInputAndHasNoPerKindCounters)
{
    ASSERT_TRUE(TestWindow::run({"xdotool", "mousemove", "100", "120"}));
    EXPECT_LT(input.counterSinceAnyInput().count(), 5.0);
    EXPECT_TRUE(std::isinf(input.counterSinceKey().count()));
    EXPECT_TRUE(std::isinf(input.counterSinceDeliberate().count()));
}
