#pragma once

#include "platform/Signal.h"

#include <functional>

// The coach card's presence for one showing: whether it is unfolded from
// the pill, and how wide that pill is. The panel makes a new one at each
// show. Main thread.
class BarPresence {
public:
    explicit BarPresence(double pillWidth) : pillWidth_(pillWidth) {}

    bool shown() const { return shown_; }
    void setShown(bool shown)
    {
        if (shown == shown_) return;
        shown_ = shown;
        changed_.notify(shown);
    }
    double pillWidth() const { return pillWidth_; }

    [[nodiscard]] Subscription onChanged(std::function<void(bool shown)> handler) { return changed_.subscribe(std::move(handler)); }

private:
    bool shown_ = false;
    double pillWidth_;
    Signal<bool> changed_;
};
