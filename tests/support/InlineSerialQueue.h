#pragma once

#include "platform/SerialQueue.h"

// Runs each item at once, on the calling thread.
class InlineSerialQueue final : public SerialQueue {
public:
    void async(std::function<void()> work) override { work(); }
};
