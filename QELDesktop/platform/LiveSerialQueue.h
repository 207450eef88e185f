#pragma once

#include "platform/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// A serial queue on its own thread. Destruction finishes the item that is
// running, drops the rest and joins the thread.
class LiveSerialQueue final : public SerialQueue {
public:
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
    std::thread thread_; // last: starts after the rest is ready
};
