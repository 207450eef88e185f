#pragma once

#include <string>

namespace Uuid {
// A random (version 4) UUID in upper case, as 8-4-4-4-12 hexadecimal digits.
std::string random();
// Whether `text` has that form (either case).
bool isValid(const std::string& text);
} // namespace Uuid
