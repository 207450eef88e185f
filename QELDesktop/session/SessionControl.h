#pragma once

#include <string_view>
#include <vector>

// The controls of a live session.
enum class SessionControl { pause, resume, stuck, end };

namespace SessionControls {

// The controls the session engine permits in a session state, in the order
// above; the state is compared exactly, and any other state permits none.
std::vector<SessionControl> allowed(std::string_view state);

} // namespace SessionControls
