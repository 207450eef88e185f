#include "platform/LiveMainQueue.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

class LiveTimer final : public ScheduledTimer {
public:
    LiveTimer(Seconds interval, bool repeating, MainQueue::Work work)
        : timer_(new QTimer)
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
        // This may run inside the timer's own callback: stop it now and let
        // the event loop delete it.
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }

    bool pending() const override { return timer_->isActive(); }

private:
    QTimer* timer_;
};

} // namespace

LiveMainQueue::LiveMainQueue() = default;
LiveMainQueue::~LiveMainQueue() = default;

void LiveMainQueue::post(Work work)
{
    QMetaObject::invokeMethod(&context_, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

TimerHandle LiveMainQueue::after(Seconds delay, Work work) { return schedule(delay, false, std::move(work)); }

TimerHandle LiveMainQueue::every(Seconds interval, Work work) { return schedule(interval, true, std::move(work)); }

TimerHandle LiveMainQueue::schedule(Seconds interval, bool repeating, Work work)
{
    return TimerHandle(std::make_unique<LiveTimer>(interval, repeating, std::move(work)));
}
