#pragma once

#include "platform/ShareSheet.h"

#include <string>
#include <vector>

// Records what was shared; answers as if a picker was shown (`picker`) or
// the text went to the clipboard.
class FakeShareSheet final : public ShareSheet {
public:
    bool share(const std::string& text) override
    {
        shared.push_back(text);
        return picker;
    }

    bool picker = false;
    std::vector<std::string> shared;
};
