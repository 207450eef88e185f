#include "platform/LiveMainQueue.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <optional>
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
    // `firstMs`, when given, is the wait before the first tick of a
    // repeating timer; the ticks then follow every `interval`.
    LiveTimer(std::shared_ptr<LiveMainQueue::TimerPool> pool, Seconds interval, bool repeating, MainQueue::Work work,
        std::optional<int> firstMs)
        : pool_(std::move(pool)), timer_(pool_->take())
    {
        const int ms = toMs(interval);
        const bool phased = repeating && firstMs && *firstMs != ms;
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(!repeating || phased);
        timer_->setInterval(phased ? *firstMs : ms);
        QObject::connect(timer_, &QTimer::timeout, timer_, [timer = timer_, phased, ms, work = std::move(work)] {
            // After the first tick in phase, the timer repeats from there.
            if (phased && timer->isSingleShot()) {
                timer->setSingleShot(false);
                timer->start(ms);
            }
            auto local = work; // the handle may be destroyed by the work itself
            local();
        });
        timer_->start();
    }

    static int toMs(Seconds interval)
    {
        return static_cast<int>(std::clamp(std::ceil(interval.count() * 1000.0), 0.0, double(std::numeric_limits<int>::max())));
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

TimerHandle LiveMainQueue::every(Seconds interval, Work work)
{
    // Ticks of whole seconds fall on whole seconds of the monotonic clock,
    // so the program's many once-a-second ticks wake it once, not once each.
    // The first tick is the first such second at least `interval` away.
    const double whole = std::round(interval.count());
    if (whole < 1.0 || std::abs(interval.count() - whole) > 1e-9) return schedule(interval, true, std::move(work));
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const auto due = now + static_cast<long long>(whole) * 1000;
    const auto first = static_cast<int>(due + (1000 - due % 1000) % 1000 - now);
    return TimerHandle(std::make_unique<LiveTimer>(timers_, interval, true, std::move(work), first));
}

TimerHandle LiveMainQueue::schedule(Seconds interval, bool repeating, Work work)
{
    return TimerHandle(std::make_unique<LiveTimer>(timers_, interval, repeating, std::move(work), std::nullopt));
}
