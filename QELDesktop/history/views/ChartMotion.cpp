#include "history/views/ChartMotion.h"

#include "panel/InsightCharts.h"

#include <algorithm>

namespace {
constexpr Seconds kChartFrame{1.0 / 60.0};
}

ChartMotion::ChartMotion(MainQueue& queue, const Clock& clock, Seconds growDelay, Draw draw)
    : queue_(queue)
    , clock_(clock)
    , growDelay_(growDelay)
    , draw_(std::move(draw))
{
}

void ChartMotion::setTargets(std::vector<double> targets, bool reduceMotion)
{
    if (targets == targets_ && shown_.size() == targets.size()) return;
    // A changed list starts from what is drawn now; new marks from 0.
    from_ = shown_;
    from_.resize(targets.size(), 0.0);
    targets_ = std::move(targets);
    if (!grown_) {
        shown_.assign(targets_.size(), 0.0);
        if (!growing_) draw_(shown_);
        return;
    }
    if (reduceMotion) {
        land();
        return;
    }
    ease(InsightCharts::kChangeDuration);
}

void ChartMotion::shownFirst(bool reduceMotion)
{
    if (grown_ || growing_) return;
    if (reduceMotion) {
        grown_ = true;
        land();
        return;
    }
    growing_ = true;
    shown_.assign(targets_.size(), 0.0);
    draw_(shown_);
    delay_ = queue_.after(growDelay_, [this] {
        grown_ = true;
        from_.assign(targets_.size(), 0.0);
        ease(InsightCharts::kGrowDuration);
    });
}

void ChartMotion::ease(Seconds duration)
{
    started_ = clock_.uptime();
    duration_ = duration;
    frames_ = queue_.every(kChartFrame, [this] { tick(); });
    // The frames need not fall on the end: the values land on it exactly.
    // A timer is not ended from inside its own callback.
    end_ = queue_.after(duration, [this] {
        frames_ = {};
        settle();
    });
}

void ChartMotion::tick()
{
    const Seconds elapsed = clock_.uptime() - started_;
    if (elapsed >= duration_) return; // the end's own timer lands the values
    const double eased = InsightCharts::easeOut(elapsed / duration_);
    shown_.resize(targets_.size());
    for (std::size_t i = 0; i < targets_.size(); ++i) shown_[i] = from_[i] + (targets_[i] - from_[i]) * eased;
    draw_(shown_);
}

void ChartMotion::land()
{
    frames_ = {};
    end_ = {};
    settle();
}

void ChartMotion::settle()
{
    growing_ = false;
    shown_ = targets_;
    draw_(shown_);
}
