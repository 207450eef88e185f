/*
 * Maps the appearance preference to and from its word in prefs.json.
 */
#pragma once

#include <optional>
#include <string_view>

// The appearance preference, stored in prefs.json by its raw value.
enum class ThemePref { system, light, dark };

constexpr std::string_view rawValue(ThemePref theme)
{
    switch (theme) {
    case ThemePref::system: return "system";
    case ThemePref::light: return "light";
    case ThemePref::dark: return "dark";
    }
    // Reached only for a value outside the three cases; it yields "system".
    return "system";
}

constexpr std::optional<ThemePref> parseThemePref(std::string_view raw)
{
    for (auto theme : {ThemePref::system, ThemePref::light, ThemePref::dark})
        if (rawValue(theme) == raw) return theme;
    // Matching is exact, so letter case counts: "Dark" or "" gives none.
    return std::nullopt;
}
