#pragma once

#include "ChildProcess.h"

#include <string>

// A D-Bus daemon of the test's own, so tests that claim well-known names
// can run side by side. Stops with this object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus() { daemon_.stop(); }

    // Empty when the daemon could not be started.
    const std::string& address() const { return address_; }

private:
    ChildProcess daemon_;
    std::string address_;
};
