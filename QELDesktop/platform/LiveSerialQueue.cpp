/*
 * Runs queued work one item at a time, in async order, on a single thread started last in
 * construction; the destructor sets stopping_ and a drain deadline under the mutex, wakes the
 * thread and joins it.
 */
#include "platform/LiveSerialQueue.h"

#include <pthread.h>

LiveSerialQueue::LiveSerialQueue(std::string label)
    : label_(std::move(label))
    , thread_([this] { run(); })
{
}

LiveSerialQueue::~LiveSerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        drainUntil_ = std::chrono::steady_clock::now() + kDrainLimit;
    }
    wake_.notify_all();
    thread_.join();
}

void LiveSerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        // Once destruction has begun, new work is dropped without notice.
        if (stopping_) return;
        items_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void LiveSerialQueue::run()
{
    // Thread names are capped at 15 characters.
    pthread_setname_np(pthread_self(), label_.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
            // While stopping, items are still taken until the queue is empty or the deadline
            // passes; an item already running is not cut short.
            if (stopping_ && (items_.empty() || std::chrono::steady_clock::now() > drainUntil_)) return;
            work = std::move(items_.front());
            items_.pop_front();
        }
        // Work runs outside the lock, so it may call async itself without deadlocking.
        work();
    }
}
