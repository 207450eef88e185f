#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <functional>
#include <vector>

// The motion of one chart's marks: the grow-in from zero on the first
// showing, after a delay, and the ease to new values when the data change,
// both ease-out on the main queue's timers and the monotonic clock, so
// tests drive them in virtual time. Under reduce motion the values land at
// once. `draw` receives the values to show now. Main thread; destroying
// it cancels its timers (they capture `this`).
class ChartMotion {
public:
    using Draw = std::function<void(const std::vector<double>&)>;

    ChartMotion(MainQueue& queue, const Clock& clock, Seconds growDelay, Draw draw);

    bool grown() const { return grown_; }
    const std::vector<double>& shown() const { return shown_; }

    // The values the marks stand for; before the grow-in they are drawn at 0.
    void setTargets(std::vector<double> targets, bool reduceMotion);
    // The first showing starts the grow-in; later ones do nothing.
    void shownFirst(bool reduceMotion);

private:
    void ease(Seconds duration);
    void tick();
    void land();
    void settle();

    MainQueue& queue_;
    const Clock& clock_;
    Seconds growDelay_;
    Draw draw_;
    bool grown_ = false;
    bool growing_ = false;
    std::vector<double> from_;
    std::vector<double> targets_;
    std::vector<double> shown_;
    MonoTime started_{};
    Seconds duration_{0};
    TimerHandle delay_;
    TimerHandle frames_;
    TimerHandle end_;
};
