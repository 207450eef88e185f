#pragma once

#include "platform/Clock.h"
#include "platform/InputActivity.h"
#include "sensing/InputWitness.h"

// The program's input clocks: each is the smaller of the system's counter
// and the witness's age, so a stale system counter cannot hide input the
// program saw (one rule for all, NotADestination's: a counter that is not a
// finite number from 0 up gives way to the witness). Every reader of input
// recency uses these. Any thread.
class InputClocks {
public:
    InputClocks(const Clock& clock, const InputActivity& input, const InputWitness& witness)
        : clock_(clock), input_(input), witness_(witness)
    {
    }

    Seconds secondsSinceAnyInput() const;
    Seconds secondsSinceKey() const;
    // Seconds since the last key press, click or scroll.
    Seconds secondsSinceDeliberateInput() const;
    // The system's own counter, unmixed.
    Seconds counterSinceAnyInput() const { return input_.counterSinceAnyInput(); }

    const InputWitness& witness() const { return witness_; }

private:
    const Clock& clock_;
    const InputActivity& input_;
    const InputWitness& witness_;
};
