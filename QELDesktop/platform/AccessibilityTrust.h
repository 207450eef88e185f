#pragma once

// Whether this program may observe other applications' windows and titles.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isTrusted() const = 0;
};
