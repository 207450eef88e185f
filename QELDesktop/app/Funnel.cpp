#include "app/Funnel.h"

nlohmann::json Funnel::props(const std::optional<std::string>& beat, long tzOffsetMinutes)
{
    nlohmann::json out = nlohmann::json::object();
    out["tz"] = tzOffsetMinutes;
    if (beat && !beat->empty()) out["beat"] = *beat;
    return out;
}

long Funnel::tzOffsetMinutes(long offsetSeconds) { return offsetSeconds / 60; }
