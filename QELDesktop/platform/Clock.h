#pragma once

#include <chrono>

// Wall time is for records and display; uptime is monotonic and is what
// timers and measurements use. Tests move the two independently, so a
// changed system time and a sleep are ordinary cases.
using WallTime = std::chrono::system_clock::time_point;
using MonoTime = std::chrono::steady_clock::time_point;
using Seconds = std::chrono::duration<double>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime now() const = 0;
    virtual MonoTime uptime() const = 0;
};
