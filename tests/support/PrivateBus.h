#pragma once

#include <string>
#include <sys/types.h>

// A D-Bus daemon of the test's own, so tests that claim well-known names
// can run side by side. Stops with this object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon could not be started.
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};
