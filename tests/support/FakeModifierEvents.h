/*
 * Hands back the callbacks given to start, so flags() and key() fire them at once, on the caller's
 * stack.
 */
#pragma once

#include "platform/ModifierEvents.h"

// Modifier changes and key presses a test plays, delivered at once.
class FakeModifierEvents final : public ModifierEvents {
public:
    bool start(FlagsChanged flagsChanged, KeyDown keyDown) override
    {
        ++starts;
        // Starts are counted even when they fail; after a failed start no callbacks are kept, so
        // flags() and key() do nothing.
        if (!streamExists) return false;
        flagsChanged_ = std::move(flagsChanged);
        keyDown_ = std::move(keyDown);
        return true;
    }

    void flags(std::uint32_t word, double at)
    {
        if (flagsChanged_) flagsChanged_(word, at);
    }
    void key(double at)
    {
        if (keyDown_) keyDown_(at);
    }

    bool streamExists = true;
    int starts = 0;

private:
    FlagsChanged flagsChanged_;
    KeyDown keyDown_;
};
