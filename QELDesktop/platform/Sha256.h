#pragma once

#include <string>
#include <string_view>

namespace Sha256 {
// The SHA-256 digest of `data` as 64 lower-case hexadecimal digits.
std::string hex(std::string_view data);
} // namespace Sha256
