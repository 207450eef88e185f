#pragma once

#include <optional>
#include <string_view>

// The text-size preference, stored in prefs.json by its raw value.
enum class TextSizePref { standard, larger, largest };

constexpr std::string_view rawValue(TextSizePref size)
{
    switch (size) {
    case TextSizePref::standard: return "standard";
    case TextSizePref::larger: return "larger";
    case TextSizePref::largest: return "largest";
    }
    return "standard";
}

constexpr std::optional<TextSizePref> parseTextSizePref(std::string_view raw)
{
    for (auto size : {TextSizePref::standard, TextSizePref::larger, TextSizePref::largest})
        if (rawValue(size) == raw) return size;
    return std::nullopt;
}

// The global text-scale factor the preference stands for.
constexpr double textScaleFactor(TextSizePref size)
{
    switch (size) {
    case TextSizePref::standard: return 1.0;
    case TextSizePref::larger: return 1.15;
    case TextSizePref::largest: return 1.3;
    }
    return 1.0;
}
