#pragma once

#include <cstdint>
#include <functional>

// The state of the modifier keys as the user presses them in any
// application, for the summon gesture. Only the modifier flags and the
// event times leave this seam: any other key is reported as "a key went
// down", without its code, symbol or character.
class ModifierEvents {
public:
    // The flag word: side-independent masks, and the side bits beneath.
    static constexpr std::uint32_t kShift = 1u << 17;
    static constexpr std::uint32_t kControl = 1u << 18;
    static constexpr std::uint32_t kOption = 1u << 19;
    static constexpr std::uint32_t kCommand = 1u << 20;
    static constexpr std::uint32_t kLeftControl = 0x01;
    static constexpr std::uint32_t kLeftShift = 0x02;
    static constexpr std::uint32_t kRightShift = 0x04;
    static constexpr std::uint32_t kLeftCommand = 0x08;
    static constexpr std::uint32_t kRightCommand = 0x10;
    static constexpr std::uint32_t kLeftOption = 0x20;
    static constexpr std::uint32_t kRightOption = 0x40;
    static constexpr std::uint32_t kRightControl = 0x2000;

    // Times are seconds on a monotonic clock.
    using FlagsChanged = std::function<void(std::uint32_t flags, double at)>;
    using KeyDown = std::function<void(double at)>;

    virtual ~ModifierEvents() = default;

    // Starts delivering, on the main thread, every change of the modifier
    // flags and every other key press. False where no such stream exists
    // (Wayland, no input extension). Called once.
    virtual bool start(FlagsChanged flagsChanged, KeyDown keyDown) = 0;
};
