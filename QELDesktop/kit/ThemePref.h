#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The user's colour theme: follow the desktop, always light, always dark.
// Stored in the preferences record by its raw value.
enum class ThemePref { system, light, dark };

inline constexpr std::array allThemePrefs{ThemePref::system, ThemePref::light, ThemePref::dark};

std::string_view rawValue(ThemePref theme);
// Exact, case-sensitive match of a raw value; none for any other text.
std::optional<ThemePref> themePrefNamed(std::string_view raw);
// The stored choice, `system` when absent or unknown.
ThemePref themePrefOrDefault(const std::optional<std::string>& stored);
