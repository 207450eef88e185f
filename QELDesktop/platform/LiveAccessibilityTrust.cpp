#include "platform/LiveAccessibilityTrust.h"

#include "platform/X11Desktop.h"

LiveAccessibilityTrust::LiveAccessibilityTrust() : desktop_(X11Desktop::connect()) {}

LiveAccessibilityTrust::~LiveAccessibilityTrust() = default;

bool LiveAccessibilityTrust::isTrusted() const
{
    std::lock_guard lock(mutex_);
    return desktop_ && desktop_->hasWindowManager();
}
