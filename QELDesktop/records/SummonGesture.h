#pragma once

#include <array>
#include <optional>
#include <string_view>

// The modifier key whose double tap summons the coach. Stored in prefs.json
// by its raw value; a missing or unknown raw value reads as `control`.
enum class SummonGesture { control, option, leftOption, rightOption, rightCommand };

inline constexpr std::array<SummonGesture, 5> kAllSummonGestures{SummonGesture::control, SummonGesture::option,
    SummonGesture::leftOption, SummonGesture::rightOption, SummonGesture::rightCommand};

constexpr std::string_view rawValue(SummonGesture gesture)
{
    switch (gesture) {
    case SummonGesture::control: return "control";
    case SummonGesture::option: return "option";
    case SummonGesture::leftOption: return "leftOption";
    case SummonGesture::rightOption: return "rightOption";
    case SummonGesture::rightCommand: return "rightCommand";
    }
    return "control";
}

constexpr std::optional<SummonGesture> parseSummonGesture(std::string_view raw)
{
    for (auto gesture : kAllSummonGestures)
        if (rawValue(gesture) == raw) return gesture;
    return std::nullopt;
}

// The name every surface uses for the gesture.
constexpr std::string_view label(SummonGesture gesture)
{
    switch (gesture) {
    case SummonGesture::control: return "Double-tap Control";
    case SummonGesture::option: return "Double-tap Option";
    case SummonGesture::leftOption: return "Double-tap left Option";
    case SummonGesture::rightOption: return "Double-tap right Option";
    case SummonGesture::rightCommand: return "Double-tap right Command";
    }
    return "Double-tap Control";
}

// The gesture in key glyphs, as menus show shortcuts: the key twice.
constexpr std::string_view glyphs(SummonGesture gesture)
{
    switch (gesture) {
    case SummonGesture::control: return "\u2303\u2303";
    case SummonGesture::option:
    case SummonGesture::leftOption:
    case SummonGesture::rightOption: return "\u2325\u2325";
    case SummonGesture::rightCommand: return "\u2318\u2318";
    }
    return "\u2303\u2303";
}
