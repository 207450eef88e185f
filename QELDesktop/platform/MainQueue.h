#pragma once

#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <functional>

// The main thread's queue. Every service, model and view lives on the main
// thread; work from anywhere else comes back through post().
class MainQueue {
public:
    using Work = std::function<void()>;

    virtual ~MainQueue() = default;

    // Runs `work` on the main thread after the current work item, in the
    // order posted. The one entry that is safe to call from any thread.
    virtual void post(Work work) = 0;

    // Runs `work` once, `delay` from now, unless the handle is gone first.
    [[nodiscard]] virtual TimerHandle after(Seconds delay, Work work) = 0;

    // Runs `work` every `interval`, first `interval` from now, until the
    // handle is gone. A live queue may put the first tick of a whole-second
    // interval up to a second later, in step with its other ticks.
    [[nodiscard]] virtual TimerHandle every(Seconds interval, Work work) = 0;
};
