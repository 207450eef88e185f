#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The properties sent with the onboarding funnel's milestone.
namespace Funnel {

// `tz` (minutes east of UTC) always; `beat` only when given and not empty.
nlohmann::json props(const std::optional<std::string>& beat, long tzOffsetMinutes);

// The zone's offset in whole minutes, the remainder dropped (-03:30 is -210).
long tzOffsetMinutes(long offsetSeconds);

} // namespace Funnel
