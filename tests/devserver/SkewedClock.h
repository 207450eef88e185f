#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <chrono>

// The live clock moved ahead by a skew the test sets, readable from any
// thread: the in-process server runs on its own thread while the test
// jumps over a code's or a token's lifetime.
class SkewedClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now() + std::chrono::milliseconds(skewMs_.load()); }
    MonoTime uptime() const override { return std::chrono::steady_clock::now() + std::chrono::milliseconds(skewMs_.load()); }
    void advance(std::chrono::milliseconds by) { skewMs_ += by.count(); }

private:
    std::atomic<long long> skewMs_{0};
};
