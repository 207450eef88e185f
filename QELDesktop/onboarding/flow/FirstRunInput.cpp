#include "onboarding/flow/FirstRunInput.h"

#include "platform/Utf8Text.h"

#include <algorithm>

std::string FirstRunInput::normalizedPair(std::string_view text)
{
    return Utf8Text::keptCodePoints(Utf8Text::uppercased(text), &Utf8Text::isLetterOrNumber);
}

bool FirstRunInput::pair(std::string_view text)
{
    // Counted by code point, as the backend counts; the normalised text is
    // valid UTF-8, so every byte but a continuation byte starts one.
    const auto normalized = normalizedPair(text);
    const auto codePoints = std::count_if(normalized.begin(), normalized.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return static_cast<std::size_t>(codePoints) == kPairCodeLength;
}
