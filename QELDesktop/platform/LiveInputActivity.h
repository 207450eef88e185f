#pragma once

#include "platform/InputActivity.h"
#include "platform/X11EventThread.h"

#include <memory>
#include <mutex>

class X11Desktop;

// Input recency on X11: the XScreenSaver extension's time since any input
// (mouse movement included) and, for the witness, XInput2 raw key, button
// and scroll events read on a thread of its own. A key event's code is
// compared with the modifier keys and dropped on the spot: only its time
// and kind leave. Destruction stops the witness thread.
class LiveInputActivity final : public InputActivity {
public:
    LiveInputActivity();
    ~LiveInputActivity() override;

    Seconds counterSinceAnyInput() const override;
    Seconds counterSinceKey() const override;
    Seconds counterSinceDeliberate() const override;
    bool startWitness(std::function<void(InputKind)> record) override;

private:
    mutable std::mutex queryMutex_;
    std::unique_ptr<X11Desktop> query_;
    X11EventThread witness_;
};
