#pragma once

#include "ChildProcess.h"
#include "TempFolder.h"

#include <string>

// A D-Bus daemon of the test's own, so tests that claim well-known names
// can run side by side. It activates no service: a notification daemon or a
// portal the machine has installed never answers in place of the test's
// fake. Stops with this object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus() { daemon_.stop(); }

    // Empty when the daemon could not be started.
    const std::string& address() const { return address_; }

private:
    TempFolder folder_;
    ChildProcess daemon_;
    std::string address_;
};
