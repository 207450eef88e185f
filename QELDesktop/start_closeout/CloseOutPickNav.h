#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The keyboard cursor of the outcome list. Pure.
namespace CloseOutPickNav {

// No key from an empty list; from no key (or one not in the list) the last
// key for a negative step, else the first; otherwise `step` along the list,
// clamped at both ends (no wrap-around).
std::optional<std::string> move(const std::optional<std::string>& current, int step, const std::vector<std::string_view>& keys);

} // namespace CloseOutPickNav
