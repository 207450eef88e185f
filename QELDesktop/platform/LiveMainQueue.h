#pragma once

#include "platform/MainQueue.h"

#include <QObject>
#include <memory>

// The main queue on the Qt event loop of the thread that creates it (the
// main thread). Timers are QTimers owned by their handles, kept for reuse
// once their handles go. Ticks of whole seconds fall on whole seconds of the
// monotonic clock, so they share wake-ups; their first tick may come up to a
// second later than `interval`.
class LiveMainQueue final : public MainQueue {
public:
    struct TimerPool;

    LiveMainQueue();
    ~LiveMainQueue() override;

    void post(Work work) override;
    [[nodiscard]] TimerHandle after(Seconds delay, Work work) override;
    [[nodiscard]] TimerHandle every(Seconds interval, Work work) override;

private:
    TimerHandle schedule(Seconds interval, bool repeating, Work work);

    QObject context_;
    std::shared_ptr<TimerPool> timers_;
};
