#pragma once

#include "platform/Clock.h"

#include <functional>

// The kinds of input the witness notes. Mouse movement is not one of them.
enum class InputKind { keyDown, mouseDown, scroll };

// The system's input counters and the stream of input events behind the
// witness. Only times and kinds leave this seam: never a key code, a symbol
// or a character.
class InputActivity {
public:
    virtual ~InputActivity() = default;

    // Seconds since the last input of any kind, mouse movement included;
    // +infinity when the system cannot tell. Any thread.
    virtual Seconds counterSinceAnyInput() const = 0;
    // Seconds since the last key press; +infinity where the system keeps no
    // per-kind counter.
    virtual Seconds counterSinceKey() const = 0;
    // Seconds since the last deliberate input (key, click, scroll);
    // +infinity where the system keeps no per-kind counter.
    virtual Seconds counterSinceDeliberate() const = 0;

    // Calls `record` for every key press (modifiers alone excepted), mouse
    // button press and scroll, whichever window has focus, from a thread of
    // its own. Answers false when no such stream exists here. Called once.
    virtual bool startWitness(std::function<void(InputKind)> record) = 0;
};
