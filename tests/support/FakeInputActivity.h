#pragma once

#include "platform/InputActivity.h"

#include <limits>

// System input counters set by the test; the witness stream is handed back
// so the test can play input into it.
class FakeInputActivity final : public InputActivity {
public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    Seconds counterSinceAnyInput() const override { return Seconds(any); }
    Seconds counterSinceKey() const override { return Seconds(key); }
    Seconds counterSinceDeliberate() const override { return Seconds(deliberate); }
    bool startWitness(std::function<void(InputKind)> record) override
    {
        ++witnessStarts;
        stream = std::move(record);
        return true;
    }

    // Plays one input through the witness stream, when one was started.
    void input(InputKind kind)
    {
        if (stream) stream(kind);
    }

    double any = kNever;
    double key = kNever;
    double deliberate = kNever;
    int witnessStarts = 0;
    std::function<void(InputKind)> stream;
};
