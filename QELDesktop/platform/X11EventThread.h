#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

class X11Desktop;

// A thread with an X connection of its own that sleeps until events come
// and hands them over in batches, without polling. Destruction wakes it,
// stops it and waits for it.
class X11EventThread {
public:
    using Events = std::vector<const xcb_generic_event_t*>;
    // Runs first, on the thread; false ends the thread.
    using SetUp = std::function<bool(X11Desktop&)>;
    // Each batch of events, on the thread. Answers true when it waited for
    // replies, which may have queued further events to take before sleeping.
    using Batch = std::function<bool(X11Desktop&, const Events&)>;

    X11EventThread() = default;
    ~X11EventThread();
    X11EventThread(const X11EventThread&) = delete;
    X11EventThread& operator=(const X11EventThread&) = delete;

    // False when the thread could not be started.
    bool start(SetUp setUp, Batch batch);
    bool started() const { return thread_.joinable(); }

private:
    void run(const SetUp& setUp, const Batch& batch);

    int stopFd_ = -1;
    std::thread thread_;
};
