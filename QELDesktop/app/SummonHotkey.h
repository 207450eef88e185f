#pragma once

#include "app/DoubleTapDetector.h"
#include "platform/WeakGuard.h"
#include "records/SummonGesture.h"

#include <cstdint>
#include <functional>

class MainQueue;
class ModifierEvents;

// The summon gesture: a double tap of the chosen modifier key, whatever
// application is in front. Watches the modifier stream once installed,
// recognises the double tap and, when enabled, calls `onSummon` later on
// the main queue. Main thread; nothing runs once it is gone.
class SummonHotkey {
public:
    SummonHotkey(ModifierEvents& events, MainQueue& queue);

    std::function<void()> onSummon;
    bool enabled = true;

    SummonGesture gesture() const { return gesture_; }
    // A different gesture forgets a waiting tap; the same one keeps it.
    void setGesture(SummonGesture gesture);
    const DoubleTapDetector& detector() const { return detector_; }

    // Starts watching; once only. False where no modifier stream exists.
    bool install();
    bool installed() const { return installed_; }

    // One change of the modifier flags, at `at` seconds. The same event
    // seen twice is handled once.
    void handleFlags(std::uint32_t flags, double at);
    // Any other key: a key between the taps cancels the pair.
    void handleKeyDown() { detector_.reset(); }

    // Whether the gesture's key is down, and whether a modifier that
    // cancels it is, for a flag word.
    struct Reading {
        bool down = false;
        bool cancelled = false;
        bool operator==(const Reading&) const = default;
    };
    static Reading read(SummonGesture gesture, std::uint32_t flags);

private:
    ModifierEvents& events_;
    MainQueue& queue_;
    SummonGesture gesture_ = SummonGesture::control;
    DoubleTapDetector detector_;
    double lastHandled_ = -1.0;
    bool installed_ = false;
    LifetimeToken lifetime_; // last
};
