#pragma once

#include <optional>
#include <string_view>

class UserDefaults;

// Where the session clock shows, as the user chose it; kept in the standard
// user defaults, which the flip clock watches for changes.
enum class FlipTimerPlacement { notch, menuBar, off };

namespace FlipTimerPlacements {

inline constexpr const char* kKey = "ZelkorFlipTimerPlacement";
inline constexpr const char* kOlderKey = "ZelkorFlipTimer";

// The string at kKey; else the older Boolean (true: notch, false: menu
// bar); else notch.
FlipTimerPlacement current(const UserDefaults& defaults);
// Writes the string and the older Boolean (true only for notch).
void set(FlipTimerPlacement placement, UserDefaults& defaults);

std::string_view rawValue(FlipTimerPlacement placement);
std::optional<FlipTimerPlacement> parse(std::string_view raw);

} // namespace FlipTimerPlacements
