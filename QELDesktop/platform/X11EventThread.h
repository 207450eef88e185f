#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

class X11Desktop;

// A thread with an X connection of its own that sleeps until events come
// and hands them over in batches, without polling. Several watchers may
// share it (and its one connection, so one wake-up serves them all): each
// sees every event and keeps to its own. Destruction wakes it, stops it and
// waits for it.
class X11EventThread {
public:
    using Events = std::vector<const xcb_generic_event_t*>;
    // Runs first, on the thread; false drops the watcher.
    using SetUp = std::function<bool(X11Desktop&)>;
    // Each batch of events, on the thread. Answers true when it waited for
    // replies, which may have queued further events to take before sleeping.
    using Batch = std::function<bool(X11Desktop&, const Events&)>;

    struct Shared;
    // One watcher's place on the thread. Destroying it removes the watcher,
    // waiting for a call of it in progress, so once it is gone none of the
    // watcher's code runs: the owner may capture `this`.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&&) noexcept;
        Watch& operator=(Watch&&) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { reset(); }
        void reset();
        explicit operator bool() const { return id_ != 0; }

    private:
        friend class X11EventThread;
        Watch(std::shared_ptr<Shared> shared, std::uint64_t id) : shared_(std::move(shared)), id_(id) {}
        std::shared_ptr<Shared> shared_;
        std::uint64_t id_ = 0;
    };

    X11EventThread();
    ~X11EventThread();
    X11EventThread(const X11EventThread&) = delete;
    X11EventThread& operator=(const X11EventThread&) = delete;

    // Adds a watcher, starting the thread on first use; its set-up runs on
    // the thread before any batch reaches it. Any thread. An empty watch
    // when the thread could not be started.
    [[nodiscard]] Watch watch(SetUp setUp, Batch batch);
    // One watcher owned by the thread itself, for a thread of its own.
    // False when the thread could not be started.
    bool start(SetUp setUp, Batch batch);
    bool started() const { return thread_.joinable(); }

private:
    void run();
    void wake();

    std::shared_ptr<Shared> shared_;
    std::atomic<bool> stopping_{false};
    int wakeFd_ = -1;
    Watch own_;
    std::thread thread_;
};
