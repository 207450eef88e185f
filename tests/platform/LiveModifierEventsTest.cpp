#include "TestMainQueue.h"
#include "TestWindow.h"
#include "platform/LiveModifierEvents.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using M = ModifierEvents;

// Keys played with xdotool on the virtual display of scripts/test-session;
// what the reader hands on is written down as it reaches the main queue.
class LiveModifierEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test-session)";
        // Times are written as whole seconds after the cases began.
        ASSERT_TRUE(events.start([this](std::uint32_t word, double at) { seen.push_back(flags(word, int(at - start))); },
            [this](double at) { seen.push_back(key(int(at - start))); }));
        // The reader selects its events on its own connection; a first key
        // proves it listens before the cases start.
        ASSERT_TRUE(waitFor([&] {
            TestWindow::run({"xdotool", "key", "a"});
            queue.runUntilIdle();
            return !seen.empty();
        }));
        settle();
        seen.clear();
        start = std::chrono::duration<double>(queue.uptime().time_since_epoch()).count();
    }

    // Plays one xdotool command and waits until `count` events have come.
    void play(const std::vector<std::string>& args, std::size_t count)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(TestWindow::run(argv));
        ASSERT_TRUE(waitFor([&] {
            queue.runUntilIdle();
            return seen.size() >= count;
        })) << args.front() << " " << args.back();
    }

    // Lets what is still on its way arrive.
    void settle()
    {
        waitFor([&] {
            queue.runUntilIdle();
            return false;
        }, 0.3);
    }

    static std::string flags(std::uint32_t word, int at) { return "flags " + std::to_string(word) + " at " + std::to_string(at); }
    static std::string key(int at) { return "key at " + std::to_string(at); }

    TestMainQueue queue;
    double start = 0;
    std::vector<std::string> seen;
    LiveModifierEvents events{queue, queue.clock()}; // last: its thread stops before what it records into goes
};

// Only the modifier flags and the times leave the reader: a modifier's side
// and its side-independent mask, a bare "a key went down" for any other key
// (never its release), nothing for the lock keys or a held key's repeat.
TEST_F(LiveModifierEventsTest, OnlyModifierFlagsAndPressTimesAreHandedOn)
{
    play({"keydown", "Control_L"}, 1);
    queue.advanceBy(1s);
    play({"key", "x"}, 2);
    queue.advanceBy(1s);
    play({"keydown", "Control_L"}, 2); // held: the same side again changes nothing
    play({"keydown", "Alt_L"}, 3);
    queue.advanceBy(1s);
    play({"keyup", "Alt_L"}, 4);
    play({"keyup", "Control_L"}, 5);
    queue.advanceBy(1s);
    ASSERT_TRUE(TestWindow::run({"xdotool", "key", "Caps_Lock"}));
    ASSERT_TRUE(TestWindow::run({"xdotool", "key", "Caps_Lock"}));
    play({"key", "y"}, 6);
    settle();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        flags(M::kControl | M::kLeftControl, 0),
                        key(1),
                        flags(M::kControl | M::kOption | M::kLeftControl | M::kLeftOption, 2),
                        flags(M::kControl | M::kLeftControl, 3),
                        flags(0, 3),
                        key(4),
                    }));
}
