#pragma once

#include <functional>

// A queue that runs work items one at a time, in order, off the main thread
// (inline in tests). Work that must touch main-thread state hops back with
// MainQueue::post.
class SerialQueue {
public:
    virtual ~SerialQueue() = default;
    virtual void async(std::function<void()> work) = 0;
};
