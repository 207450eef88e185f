#pragma once

#include "platform/Clock.h"

class LiveClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    MonoTime uptime() const override { return std::chrono::steady_clock::now(); }
};
