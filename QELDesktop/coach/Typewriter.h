#pragma once

#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"

#include <functional>
#include <string>

class DisplayOptions;

// Shows a coach line as if typed: each step reveals a twelfth of what is
// left (at least 1, at most 40 user-perceived characters), so long texts
// start fast and end letter by letter. A growing streamed reply keeps what
// is shown. With reduced motion the whole text shows at once.
//
// Main thread. `onFinished` runs later on the main queue, never inside the
// call that finished; destroying the typewriter stops the clock and drops a
// pending finish.
class Typewriter {
public:
    static constexpr double kCoachStepsPerSecond = 22.0;
    static constexpr std::size_t kStepDivisor = 12;
    static constexpr std::size_t kMaxStep = 40;

    Typewriter(MainQueue& queue, const DisplayOptions& display, double stepsPerSecond = kCoachStepsPerSecond);

    void type(const std::string& text);
    void retarget(const std::string& text);
    void complete();
    void clear();

    const std::string& shown() const { return shown_; }
    const std::string& target() const { return target_; }
    bool revealing() const { return timer_.pending(); }

    std::function<void()> onFinished;
    [[nodiscard]] Subscription onShownChanged(std::function<void()> handler) { return shownChanged_.subscribe(std::move(handler)); }

private:
    void tick();
    void startClock();
    void setShown(std::string text);
    void finish();

    MainQueue& queue_;
    const DisplayOptions& display_;
    double stepsPerSecond_;
    std::string shown_;
    std::string target_;
    std::size_t shownLength_ = 0;
    std::size_t targetLength_ = 0;
    Signal<> shownChanged_;
    TimerHandle timer_;
    LifetimeToken lifetime_;
};
