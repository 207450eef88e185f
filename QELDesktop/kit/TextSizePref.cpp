/*
 * Converts between the text-size choice, its stored raw string and its scale factor. Parsing tries
 * each choice's raw value in turn and falls back to standard.
 */
#include "kit/TextSizePref.h"

std::string_view rawValue(TextSizePref size)
{
    switch (size) {
    case TextSizePref::standard: return "standard";
    case TextSizePref::larger: return "larger";
    case TextSizePref::largest: return "largest";
    }
    // Reached only for a value outside the three enumerators, which maps to the standard spelling.
    return "standard";
}

double factor(TextSizePref size)
{
    switch (size) {
    case TextSizePref::standard: return 1.0;
    case TextSizePref::larger: return 1.15;
    case TextSizePref::largest: return 1.3;
    }
    return 1.0;
}

std::optional<TextSizePref> textSizePrefNamed(std::string_view raw)
{
    for (TextSizePref s : allTextSizePrefs) {
        if (rawValue(s) == raw) return s;
    }
    return std::nullopt;
}

TextSizePref textSizePrefOrDefault(const std::optional<std::string>& stored)
{
    if (!stored) return TextSizePref::standard;
    return textSizePrefNamed(*stored).value_or(TextSizePref::standard);
}
