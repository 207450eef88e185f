#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"

#include <functional>
#include <optional>

// Decides when a show-once hint opens and when it counts as seen. It draws
// nothing: the owner shows its hint while `open()` is true and tells the
// state when the hint's surface appears, disappears or comes to the front,
// and when the hint is still eligible. A hint open and in front for two
// seconds without a break is claimed, once per instance; an owner that
// wants its own "Got it" to count records that itself. One instance per
// shown hint: a new view starts from a new instance. Main thread.
class OnceHintState {
public:
    struct Hooks {
        std::function<void()> claim;           // records the hint as seen
        std::function<void(bool)> openChanged; // the hint opened or closed
    };

    OnceHintState(const Clock& clock, MainQueue& queue, Hooks hooks);

    // The hint's surface came on screen, with what the owner knows now.
    void appear(bool eligible, bool inFront);
    void setEligible(bool eligible);
    void setInFront(bool inFront);
    // The owner opened or closed the hint itself ("Got it"). Closing stops
    // the wait; opening is not timed until the next change of the others.
    void setOpen(bool open);
    // The surface left the screen: the hint closes.
    void disappear();

    bool open() const { return open_; }
    bool claimed() const { return claimed_; }
    bool timing() const { return inFrontSince_.has_value(); }

    static constexpr double claimAfterSeconds = 2.0;

private:
    void update();
    void changeOpen(bool open);
    void changeInFrontSince(std::optional<MonoTime> since);
    void finishWait(MonoTime started);

    const Clock& clock_;
    MainQueue& queue_;
    Hooks hooks_;
    bool eligible_ = false;
    bool inFront_ = false;
    bool open_ = false;
    bool claimed_ = false;
    std::optional<MonoTime> inFrontSince_;
    TimerHandle wait_; // the claim's wait, keyed by inFrontSince_
};
