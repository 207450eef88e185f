#pragma once

#include <algorithm>
#include <array>

// The only session lengths a user can pick, in minutes, in the order the
// minutes chips draw them.
namespace SessionLengths {

inline constexpr std::array<int, 4> allowed{25, 45, 60, 90};

constexpr bool isAllowed(int minutes) { return std::find(allowed.begin(), allowed.end(), minutes) != allowed.end(); }

} // namespace SessionLengths
