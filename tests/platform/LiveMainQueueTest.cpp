#include "platform/LiveMainQueue.h"
#include "platform/LiveSerialQueue.h"

#include <atomic>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include "SpinEventLoop.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

TEST(LiveMainQueueTest, PostFromAnotherThreadRunsOnTheMainThreadInOrder)
{
    LiveMainQueue queue;
    std::vector<int> order;
    const auto mainThread = std::this_thread::get_id();
    bool onMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) queue.post([&, i] {
            order.push_back(i);
            onMain = onMain && std::this_thread::get_id() == mainThread;
        });
    });
    worker.join();
    spinUntil([&] { return order.size() == 100; });
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(onMain);
}

TEST(LiveMainQueueTest, TimersFireAndCancelWithTheirHandles)
{
    LiveMainQueue queue;
    int once = 0, repeated = 0, cancelled = 0;
    auto a = queue.after(0.01s, [&] { ++once; });
    auto b = queue.after(0.01s, [&] { ++cancelled; });
    b = TimerHandle();
    TimerHandle tick;
    tick = queue.every(0.005s, [&] {
        if (++repeated == 3) tick.cancel(); // a timer may cancel itself
    });
    spinUntil([&] { return once == 1 && repeated == 3; });
    bool settled = false;
    QTimer::singleShot(50, [&] { settled = true; });
    spinUntil([&] { return settled; }); // let anything wrongly left run
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(a.pending());
}

// Once-a-second ticks started at different moments wake the program
// together, each no sooner than a second after it was asked for.
TEST(LiveMainQueueTest, WholeSecondTicksFallTogether)
{
    LiveMainQueue queue;
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<qint64> first, second;
    auto a = queue.every(1s, [&] { first.push_back(elapsed.elapsed()); });
    bool armed = false;
    TimerHandle b;
    auto later = queue.after(0.3s, [&] {
        armed = true;
        b = queue.every(1s, [&] { second.push_back(elapsed.elapsed() - 300); });
    });
    spinUntil([&] { return second.size() >= 2; }, 5000);
    ASSERT_TRUE(armed);
    ASSERT_GE(first.size(), 2u);
    ASSERT_GE(second.size(), 2u);
    EXPECT_GE(first[0], 995);
    EXPECT_GE(second[0], 995);
    // The later tick lands on one of the earlier one's beats.
    const qint64 at = second[1] + 300;
    const bool together = std::any_of(first.begin(), first.end(), [&](qint64 beat) { return std::abs(beat - at) <= 40; });
    EXPECT_TRUE(together) << "second timer at " << at << " ms";
}

// Timers are reused once their handles go: a debounce armed again and
// again fires once, and a timer replaced from its own work (taking up the
// timer just let go) fires when its time comes, not at once.
TEST(LiveMainQueueTest, ReusedTimersFireOnceAndOnlyWhenDue)
{
    LiveMainQueue queue;
    int debounced = 0;
    TimerHandle debounce;
    for (int i = 0; i < 50; ++i) debounce = queue.after(0.02s, [&] { ++debounced; });

    int chained = 0;
    TimerHandle chain;
    std::function<void()> arm = [&] {
        chain = queue.after(0.01s, [&] {
            if (++chained < 3) arm();
        });
    };
    QElapsedTimer elapsed;
    elapsed.start();
    arm();
    spinUntil([&] { return chained == 3 && debounced == 1; });
    EXPECT_GE(elapsed.elapsed(), 25); // three waits of 10 ms, give or take the timer's rounding
    bool settled = false;
    QTimer::singleShot(50, [&] { settled = true; });
    spinUntil([&] { return settled; });
    EXPECT_EQ(debounced, 1);
    EXPECT_EQ(chained, 3);
}

TEST(LiveSerialQueueTest, RunsItemsInOrderOffTheMainThread)
{
    LiveMainQueue main;
    std::vector<int> seen;
    bool offMain = true;
    const auto mainThread = std::this_thread::get_id();
    {
        LiveSerialQueue serial("test-serial");
        for (int i = 0; i < 20; ++i) {
            serial.async([&, i] {
                offMain = offMain && std::this_thread::get_id() != mainThread;
                main.post([&, i] { seen.push_back(i); });
            });
        }
        spinUntil([&] { return seen.size() == 20; });
    }
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(offMain);
}

TEST(LiveSerialQueueTest, ItemsQueuedBeforeDestructionStillRun)
{
    std::atomic<int> ran{0};
    {
        LiveSerialQueue serial("test-drain");
        // The first item is still running when destruction begins.
        serial.async([&] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); ran.fetch_add(1); });
        for (int i = 1; i < 50; ++i) serial.async([&] { ran.fetch_add(1); });
    }
    EXPECT_EQ(ran.load(), 50) << "none dropped at quit";
}
