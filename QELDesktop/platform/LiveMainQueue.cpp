#include "platform/LiveMainQueue.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Stopped timers kept for the next ones scheduled: a debounce armed again
// on every event, or a timer replaced at every change of the foreground,
// then reuses one QTimer instead of making one and posting its deletion
// each time. Shared with the timers, which may outlive the queue.
struct LiveMainQueue::TimerPool {
    static constexpr std::size_t kSpareTimers = 8;
    std::vector<QTimer*> spare;

    ~TimerPool()
    {
        for (auto* timer : spare) timer->deleteLater();
    }

    QTimer* take()
    {
        if (spare.empty()) return new QTimer;
        auto* timer = spare.back();
        spare.pop_back();
        return timer;
    }
};

namespace {

class LiveTimer final : public ScheduledTimer {
public:
    LiveTimer(std::shared_ptr<LiveMainQueue::TimerPool> pool, Seconds interval, bool repeating, MainQueue::Work work)
        : pool_(std::move(pool)), timer_(pool_->take())
    {
        const double ms = std::clamp(std::ceil(interval.count() * 1000.0), 0.0, double(std::numeric_limits<int>::max()));
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(!repeating);
        timer_->setInterval(static_cast<int>(ms));
        QObject::connect(timer_, &QTimer::timeout, timer_, [work = std::move(work)] {
            auto local = work; // the handle may be destroyed by the work itself
            local();
        });
        timer_->start();
    }

    ~LiveTimer() override
    {
        // This may run inside the timer's own callback: the timer is stopped
        // and cut from the work now, and deleted only by the event loop. A
        // timer taken up again inside that callback is not called by the
        // emission in progress, which skips connections made during it.
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        if (pool_.use_count() > 1 && pool_->spare.size() < LiveMainQueue::TimerPool::kSpareTimers) pool_->spare.push_back(timer_);
        else timer_->deleteLater();
    }

    bool pending() const override { return timer_->isActive(); }

private:
    std::shared_ptr<LiveMainQueue::TimerPool> pool_;
    QTimer* timer_;
};

} // namespace

LiveMainQueue::LiveMainQueue() : timers_(std::make_shared<TimerPool>()) {}
LiveMainQueue::~LiveMainQueue() = default;

void LiveMainQueue::post(Work work)
{
    QMetaObject::invokeMethod(&context_, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

TimerHandle LiveMainQueue::after(Seconds delay, Work work) { return schedule(delay, false, std::move(work)); }

TimerHandle LiveMainQueue::every(Seconds interval, Work work) { return schedule(interval, true, std::move(work)); }

TimerHandle LiveMainQueue::schedule(Seconds interval, bool repeating, Work work)
{
    return TimerHandle(std::make_unique<LiveTimer>(timers_, interval, repeating, std::move(work)));
}
