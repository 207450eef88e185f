#pragma once

#include "platform/Clock.h"
#include "platform/InputActivity.h"
#include "sensing/InputWitness.h"

// The program's input clocks: each is the smaller of the system's counter
// and the witness's age, so a stale system counter cannot hide input the
// program saw. Every reader of input recency uses these. Any thread.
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

    // The rule: a usable counter (finite, not negative) against the
    // witness, the smaller wins; otherwise the witness when finite, else the
    // counter as it came.
    static Seconds combine(Seconds counter, Seconds witness);

private:
    const Clock& clock_;
    const InputActivity& input_;
    const InputWitness& witness_;
};
