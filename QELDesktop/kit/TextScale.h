#pragma once

#include "platform/Signal.h"

#include <functional>

// The user's text-size factor (1.0, 1.15 or 1.3), one per program, owned by
// the application delegate and handed to every window's root. Main thread
// only. Observers hear of a real change only: writing the current value
// again tells nobody, so nothing is rebuilt.
class TextScale {
public:
    double factor() const { return factor_; }
    void setFactor(double factor);

    [[nodiscard]] Subscription onChanged(std::function<void(double factor)> handler)
    {
        return changed_.subscribe(std::move(handler));
    }

private:
    double factor_ = 1.0;
    Signal<double> changed_;
};
