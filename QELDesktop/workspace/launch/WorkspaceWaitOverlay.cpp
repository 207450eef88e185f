/*
 * Keeps the overlay's timing on the main queue. show puts plates up through PutUp and arms a 30 s
 * timer. hide tears down at once or schedules teardown so the overlay stays up kMinimum. tearDown
 * cancels both timers, logs the time up and destroys the plates. shownAt_ links the three.
 */
#include "workspace/launch/WorkspaceWaitOverlay.h"

#include "platform/MainQueue.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <cstdio>

namespace {

// Example: 0.6 gives "0.6" and 30 gives "30.0".
std::string oneDecimal(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

} // namespace

WorkspaceWaitOverlay::WorkspaceWaitOverlay(MainQueue& queue, const Clock& clock, WorkspaceTrace& trace, PutUp putUp)
    : queue_(queue)
    , clock_(clock)
    , trace_(trace)
    , putUp_(std::move(putUp))
{
}

WorkspaceWaitOverlay::~WorkspaceWaitOverlay() = default;

void WorkspaceWaitOverlay::show(Kind kind)
{
    // A show after hide cancels the pending teardown, so the overlay stays up. For the same kind,
    // the earlier 30 s timer keeps running, so the limit counts from the first show.
    pendingHide_.cancel();
    if (shownKind_ == kind && !plates_.empty()) return;
    // A different kind gets fresh plates, which restarts both the minimum and the 30 s clock.
    if (!plates_.empty()) tearDown();
    shownKind_ = kind;
    shownAt_ = clock_.uptime();
    if (putUp_) plates_ = putUp_(kind);
    const int visible = !plates_.empty() && plates_.front()->visible() ? 1 : 0;
    trace_.log("wait", "shown {} on {} screen(s), visible={}", word(kind), static_cast<int>(plates_.size()), visible);
    // Every click of every screen lands here while it is up: never for long.
    longest_ = queue_.after(kLongest, [this] {
        if (plates_.empty()) return;
        trace_.log("wait", "still up after {}s: taken down", oneDecimal(kLongest.count()));
        tearDown();
    });
}

void WorkspaceWaitOverlay::hide()
{
    // With nothing up, only the remembered kind is cleared.
    if (plates_.empty()) {
        shownKind_.reset();
        return;
    }
    // Example: up 0.2 s gives teardown in 0.4 s. Every call measures from shownAt_, so repeated
    // calls aim at the same moment.
    const Seconds up = shownAt_ ? Seconds(clock_.uptime() - *shownAt_) : Seconds::max();
    const Seconds remainder = kMinimum - up;
    if (remainder <= Seconds(0)) return tearDown();
    pendingHide_ = queue_.after(remainder, [this] { tearDown(); });
}

void WorkspaceWaitOverlay::tearDown()
{
    pendingHide_.cancel();
    longest_.cancel();
    const double up = shownAt_ ? Seconds(clock_.uptime() - *shownAt_).count() : 0.0;
    trace_.log("wait", "hidden after {}s", oneDecimal(up));
    plates_.clear();
    shownKind_.reset();
    shownAt_.reset();
}
