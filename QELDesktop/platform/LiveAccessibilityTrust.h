#pragma once

#include "platform/AccessibilityTrust.h"

#include <memory>
#include <mutex>

class X11Desktop;

// On X11 reading other applications' windows and titles needs no grant:
// it works whenever the session runs X11 with a window manager that
// publishes the active window. Under Wayland it never does. Any thread.
class LiveAccessibilityTrust final : public AccessibilityTrust {
public:
    LiveAccessibilityTrust();
    ~LiveAccessibilityTrust() override;
    bool isTrusted() const override;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<X11Desktop> desktop_;
};
