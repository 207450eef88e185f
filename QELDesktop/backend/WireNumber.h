#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers that the backend delivers as text (the `->>` projections of
// numbers in JSON documents), read the same way in every locale. The
// whole text must be the number: no blanks.
namespace WireNumber {

// An optional "+" or "-", then ASCII digits, within 64 bits.
std::optional<std::int64_t> integer(std::string_view text);

// A decimal number with an optional sign, fraction and exponent.
std::optional<double> decimal(std::string_view text);

} // namespace WireNumber
