/*
 * Parses the number texts that the backend sends. Integers go to the strict JSON whole-number
 * reader; decimals go to std::from_chars, which ignores the locale and must use up the whole text.
 */
#include "backend/WireNumber.h"

#include "platform/StrictJson.h"

#include <charconv>

namespace WireNumber {

std::optional<std::int64_t> integer(std::string_view text) { return StrictJson::wholeNumber(text); }

std::optional<double> decimal(std::string_view text)
{
    // from_chars refuses a leading plus, so it is dropped here; the second check still rejects
    // "+-1".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace WireNumber
