/*
 * Tests a fake main queue whose clock moves only inside advanceBy. Posted work runs first, then
 * timers by due time, with ties in the order they were scheduled. Work scheduled while work runs
 * is picked up in the same advance if its due time has been reached, the clock reads each timer's
 * due time while it runs, and a handle cancels its timer when destroyed, reassigned or cancelled.
 * Shifting the wall clock leaves uptime and timers alone.
 */
#include "TestMainQueue.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::chrono_literals;

class TestMainQueueTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    std::vector<std::string> log;
};

TEST_F(TestMainQueueTest, TimersDueTogetherRunInSchedulingOrder)
{
    auto b = queue.after(2s, [&] { log.push_back("b@2"); });
    auto a = queue.after(1s, [&] { log.push_back("a@1"); });
    auto c = queue.after(2s, [&] { log.push_back("c@2"); });
    queue.post([&] { log.push_back("posted"); });
    // Posted work has no delay, so it runs before a@1 even though it was queued last; b and c are
    // both due at 2 s and keep their scheduling order.
    queue.advanceBy(2s);
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "a@1", "b@2", "c@2"}));
}

TEST_F(TestMainQueueTest, BoundaryRunsAtTheDeadlineNotBefore)
{
    auto t = queue.after(30s, [&] { log.push_back("due"); });
    queue.advanceBy(29.999s);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(t.pending());
    queue.advanceBy(0.001s);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(t.pending());
}

TEST_F(TestMainQueueTest, WorkScheduledByRunningWorkForAReachedTimeRunsInTheSameAdvance)
{
    TimerHandle inner;
    auto outer = queue.after(1s, [&] {
        log.push_back("outer");
        // Scheduled at 1 s with a 0.5 s delay, inner is due at 1.5 s, inside the 2 s reached, so
        // it runs in this advance after the posted work, which is due at 1 s.
        inner = queue.after(0.5s, [&] { log.push_back("inner"); });
        queue.post([&] { log.push_back("posted"); });
    });
    queue.advanceBy(2s);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "posted", "inner"}));
}

TEST_F(TestMainQueueTest, ClockReadsTheDueTimeWhileWorkRuns)
{
    const auto start = queue.uptime();
    Seconds seen{};
    auto t = queue.after(1.5s, [&] { seen = queue.uptime() - start; });
    queue.advanceBy(10s);
    EXPECT_DOUBLE_EQ(seen.count(), 1.5);
    EXPECT_DOUBLE_EQ(Seconds(queue.uptime() - start).count(), 10.0);
}

TEST_F(TestMainQueueTest, DestroyingOrReplacingOrCancellingAHandleCancels)
{
    {
        auto dropped = queue.after(1s, [&] { log.push_back("dropped"); });
    }
    auto replaced = queue.after(1s, [&] { log.push_back("replaced"); });
    replaced = queue.after(1s, [&] { log.push_back("replacement"); });
    auto cancelled = queue.after(1s, [&] { log.push_back("cancelled"); });
    cancelled.cancel();
    queue.advanceBy(5s);
    EXPECT_EQ(log, (std::vector<std::string>{"replacement"}));
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(TestMainQueueTest, RepeatingTimerFiresEachIntervalUntilItCancelsItself)
{
    int fired = 0;
    TimerHandle tick;
    tick = queue.every(10s, [&] {
        if (++fired == 3) tick.cancel();
    });
    queue.advanceBy(9s);
    EXPECT_EQ(fired, 0);
    // The timer fires at 10, 20 and 30 s; cancelling from inside its own run stops the remaining
    // ticks of the 109 s.
    queue.advanceBy(100s);
    EXPECT_EQ(fired, 3);
}

TEST_F(TestMainQueueTest, WallClockMovesAloneWhenShifted)
{
    const auto wall = queue.now();
    const auto mono = queue.uptime();
    int fired = 0;
    auto t = queue.after(60s, [&] { ++fired; });
    queue.shiftWall(std::chrono::hours(-3)); // the user set the clock back
    EXPECT_EQ(queue.now(), wall - std::chrono::hours(3));
    EXPECT_EQ(queue.uptime(), mono);
    queue.advanceBy(60s);
    EXPECT_EQ(fired, 1);
}
