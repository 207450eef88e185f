#include "session/SessionControl.h"

namespace SessionControls {

std::vector<SessionControl> allowed(std::string_view state)
{
    using enum SessionControl;
    if (state == "active") return {pause, stuck, end};
    if (state == "possible_drift") return {stuck, end};
    if (state == "drift_confirmed") return {pause, end};
    if (state == "stuck" || state == "recovering") return {end};
    if (state == "paused") return {resume, end};
    if (state == "interrupted") return {resume};
    return {};
}

} // namespace SessionControls
