#pragma once

#include "platform/SerialQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// A serial queue on its own thread. Destruction refuses new items, runs the
// ones already queued (so samples queued at quit are still written) for at
// most kDrainLimit, drops what is left after that, and joins the thread.
class LiveSerialQueue final : public SerialQueue {
public:
    static constexpr std::chrono::seconds kDrainLimit{2};

    explicit LiveSerialQueue(std::string label);
    ~LiveSerialQueue() override;

    void async(std::function<void()> work) override;

private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> items_;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point drainUntil_;
    std::thread thread_; // last: starts after the rest is ready
};
