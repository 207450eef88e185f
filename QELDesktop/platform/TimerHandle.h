#pragma once

#include <memory>

// What a scheduler keeps for one pending timer. Destroying it cancels the
// timer; the scheduler never runs a cancelled timer's work.
class ScheduledTimer {
public:
    virtual ~ScheduledTimer() = default;
    // True while a one-shot timer has not fired yet, or while a repeating
    // timer is armed.
    virtual bool pending() const = 0;
};

// Owner of one timer. Destroying the handle, assigning another handle to it
// or calling cancel() cancels the timer it held, so a timer stored as a
// member of the object it calls back may capture `this`.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::unique_ptr<ScheduledTimer> timer) : timer_(std::move(timer)) {}
    TimerHandle(TimerHandle&&) noexcept = default;
    TimerHandle& operator=(TimerHandle&&) noexcept = default;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;

    void cancel() { timer_.reset(); }
    bool pending() const { return timer_ && timer_->pending(); }

private:
    std::unique_ptr<ScheduledTimer> timer_;
};
