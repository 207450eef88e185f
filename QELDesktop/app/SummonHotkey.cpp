/*
 * Recognises a double tap of one modifier key in the raw modifier stream. install gives
 * ModifierEvents two guarded callbacks. Flag changes go through read, which turns the flag word
 * into "down" and "cancelled" for the current gesture and feeds the DoubleTapDetector. Any other
 * key resets the detector. When the detector reports a pair and enabled is set, onSummon is posted
 * to the main queue instead of being called inline.
 */
#include "app/SummonHotkey.h"

#include "platform/MainQueue.h"
#include "platform/ModifierEvents.h"

SummonHotkey::SummonHotkey(ModifierEvents& events, MainQueue& queue) : events_(events), queue_(queue) {}

void SummonHotkey::setGesture(SummonGesture gesture)
{
    // Resetting only on a real change keeps a waiting tap when the same gesture is set again.
    if (gesture == gesture_) return;
    gesture_ = gesture;
    detector_.reset();
}

bool SummonHotkey::install()
{
    // A repeated install starts no second stream; a failed one leaves installed_ false, so it can
    // be tried again.
    if (installed_) return true;
    installed_ = events_.start(lifetime_.guard([this](std::uint32_t flags, double at) { handleFlags(flags, at); }),
                               lifetime_.guard([this](double) { handleKeyDown(); }));
    return installed_;
}

SummonHotkey::Reading SummonHotkey::read(SummonGesture gesture, std::uint32_t f)
{
    using M = ModifierEvents;
    const bool shift = f & M::kShift, control = f & M::kControl, option = f & M::kOption, command = f & M::kCommand;
    const bool leftOption = f & M::kLeftOption, rightOption = f & M::kRightOption;
    const bool leftCommand = f & M::kLeftCommand, rightCommand = f & M::kRightCommand;
    switch (gesture) {
    case SummonGesture::control: return {control, shift || option || command};
    case SummonGesture::option: return {option, shift || control || command};
    // For one-sided gestures the other side cancels. With both Option keys down, leftOption reads
    // as not down and cancelled.
    case SummonGesture::leftOption: return {leftOption && !rightOption, shift || control || command || rightOption};
    case SummonGesture::rightOption: return {rightOption && !leftOption, shift || control || command || leftOption};
    case SummonGesture::rightCommand: return {rightCommand && !leftCommand, shift || control || option || leftCommand};
    }
    return {};
}

void SummonHotkey::handleFlags(std::uint32_t flags, double at)
{
    // Events are told apart only by timestamp; the initial -1 lets the first event at 0 or later
    // through.
    if (at == lastHandled_) return;
    lastHandled_ = at;
    const auto reading = read(gesture_, flags);
    // The detector is fed even while disabled, because enabled is checked only after it has seen
    // the event.
    if (!detector_.flags(reading.down, reading.cancelled, at) || !enabled) return;
    queue_.post(lifetime_.guard([this] {
        if (onSummon) onSummon();
    }));
}
