/*
 * An AccessibilityTrust that answers with its public `trusted` flag, true unless a test clears it.
 */
#pragma once

#include "platform/AccessibilityTrust.h"

class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return trusted; }
    bool trusted = true;
};
