#pragma once

#include <string>

// Hands a message to the user to send on through a channel of their own.
// Main thread.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // True when a share picker was shown; false when the text was put on
    // the clipboard instead, replacing what was there.
    virtual bool share(const std::string& text) = 0;
};
