/*
 * Maps the theme choice to and from its stored raw string, treating absent or unrecognised text as
 * system.
 */
#include "kit/ThemePref.h"

std::string_view rawValue(ThemePref theme)
{
    switch (theme) {
    case ThemePref::system: return "system";
    case ThemePref::light: return "light";
    case ThemePref::dark: return "dark";
    }
    // Only a value outside the three enumerators gets here.
    return "system";
}

std::optional<ThemePref> themePrefNamed(std::string_view raw)
{
    for (ThemePref t : allThemePrefs) {
        if (rawValue(t) == raw) return t;
    }
    return std::nullopt;
}

ThemePref themePrefOrDefault(const std::optional<std::string>& stored)
{
    if (!stored) return ThemePref::system;
    return themePrefNamed(*stored).value_or(ThemePref::system);
}
