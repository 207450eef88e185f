#pragma once

#include "platform/ShareSheet.h"

// The Linux desktop has no share picker: the text goes to the clipboard.
// Without a clipboard manager the clipboard's contents go when the program
// quits.
class LiveShareSheet final : public ShareSheet {
public:
    bool share(const std::string& text) override;
};
