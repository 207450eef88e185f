#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The user's text size. Applying one writes its factor into the program's
// `TextScale`; it is stored in the preferences record by its raw value.
enum class TextSizePref { standard, larger, largest };

inline constexpr std::array allTextSizePrefs{TextSizePref::standard, TextSizePref::larger, TextSizePref::largest};

std::string_view rawValue(TextSizePref size);
double factor(TextSizePref size);
// Exact, case-sensitive match of a raw value; none for any other text.
std::optional<TextSizePref> textSizePrefNamed(std::string_view raw);
// The stored choice, `standard` when absent or unknown.
TextSizePref textSizePrefOrDefault(const std::optional<std::string>& stored);
