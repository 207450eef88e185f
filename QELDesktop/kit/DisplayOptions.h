#pragma once

#include "platform/Signal.h"

#include <functional>

// The desktop's display preferences: light or dark, increased contrast,
// reduced motion and transparency. Read at the moment a colour is resolved
// or an animation starts; `onChanged` fires on the main thread after any of
// them changed. Where the desktop says nothing, every answer is false.
class DisplayOptions {
public:
    virtual ~DisplayOptions() = default;

    virtual bool prefersDark() const = 0;
    virtual bool increaseContrast() const = 0;
    virtual bool reduceMotion() const = 0;
    virtual bool reduceTransparency() const = 0;

    [[nodiscard]] Subscription onChanged(std::function<void()> handler)
    {
        return changed_.subscribe(std::move(handler));
    }

protected:
    void announceChange() { changed_.notify(); }

private:
    Signal<> changed_;
};
