#pragma once

#include "platform/ModifierEvents.h"
#include "platform/X11EventThread.h"

class Clock;
class MainQueue;

// The modifier keys on X11, from XInput2's raw key events on a connection
// and thread of its own; no key is grabbed, so every application keeps its
// keys. Each key's level-0 keysym decides at once whether it is a modifier
// (Control; Alt, Meta and AltGr as Option; Super as Command; Shift; Caps
// Lock is ignored); the code and symbol go no further. Events are stamped
// with the clock on receipt and handed to the main queue. Destruction stops
// the thread.
class LiveModifierEvents final : public ModifierEvents {
public:
    LiveModifierEvents(MainQueue& queue, const Clock& clock);
    ~LiveModifierEvents() override;

    bool start(FlagsChanged flagsChanged, KeyDown keyDown) override;

    // The side bit a keysym sets, 0 for a key that is no modifier we watch,
    // and -1 for one that is ignored (Caps Lock and other locks).
    static std::int64_t sideBit(std::uint32_t keysym);
    // The flag word for a set of side bits.
    static std::uint32_t flagWord(std::uint32_t sides);

private:
    MainQueue& queue_;
    const Clock& clock_;
    X11EventThread thread_;
};
