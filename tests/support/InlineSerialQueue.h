#pragma once

#include "platform/SerialQueue.h"

#include <deque>

// Runs each item on the calling thread, in order: at once, or, while
// `held`, when the test calls release(). An item queued by a running item
// runs after it, as on a real serial queue.
class InlineSerialQueue final : public SerialQueue {
public:
    void async(std::function<void()> work) override
    {
        waiting_.push_back(std::move(work));
        if (!held) drain();
    }

    void release()
    {
        held = false;
        drain();
    }

    std::size_t waiting() const { return waiting_.size(); }

    bool held = false;

private:
    void drain()
    {
        if (draining_) return;
        draining_ = true;
        while (!waiting_.empty()) {
            auto work = std::move(waiting_.front());
            waiting_.pop_front();
            work();
        }
        draining_ = false;
    }

    std::deque<std::function<void()>> waiting_;
    bool draining_ = false;
};
