#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// A manual, virtual-time scheduler that is both the clock and the main
// queue. Nothing runs until the test advances time; advanceBy() runs every
// due item in order of due time, then of scheduling, instantly. Work that a
// running item schedules for a time already reached runs in the same
// advance. Make it a fixture's first member so it outlives what posts to it.
class TestMainQueue final : public MainQueue, public Clock {
public:
    TestMainQueue();
    ~TestMainQueue() override;

    // MainQueue
    void post(Work work) override;
    [[nodiscard]] TimerHandle after(Seconds delay, Work work) override;
    [[nodiscard]] TimerHandle every(Seconds interval, Work work) override;

    // Clock
    WallTime now() const override;
    MonoTime uptime() const override;
    const Clock& clock() const { return *this; }

    // Moves both clocks forward by `delta`, running what comes due.
    void advanceBy(Seconds delta);
    // Runs what is due now (posted work and elapsed timers).
    void runUntilIdle() { advanceBy(Seconds(0)); }

    // The wall clock alone: a changed system time. Timers do not notice.
    void setWallTime(WallTime wall);
    void shiftWall(Seconds delta);

    // Pending items: posted work plus armed timers.
    std::size_t pendingCount() const;

    struct Entry;

private:
    TimerHandle schedule(Seconds delay, std::optional<Seconds> repeat, Work work);

    mutable std::mutex mutex_; // post() may come from any thread
    std::vector<std::shared_ptr<Entry>> entries_;
    Seconds mono_{0};
    Seconds wallOffset_{0};
    std::uint64_t nextSequence_ = 0;
};
