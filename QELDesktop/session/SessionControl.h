#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The controls of a live session, which ones each session state allows,
// and the state an authored session event leads to. State words are
// compared exactly ("Active" is not "active"). Pure.
enum class SessionControl { pause, resume, stuck, end };

namespace SessionControls {

// "pause", "resume", "stuck", "end".
std::string_view rawValue(SessionControl control);
// Nothing for any other text.
std::optional<SessionControl> fromRaw(std::string_view raw);

// The session event type a control writes: "pause", "resume",
// "report_stuck", "end_session".
std::string_view eventType(SessionControl control);
// The state shown as soon as it is sent: "paused", "active", "stuck", or
// "completing" (ours alone, until the server's ended state arrives).
std::string_view impliedState(SessionControl control);

// The controls the session engine permits in a state, in the order above;
// none for the states that do not run yet, "completing", the ended states
// and any other word.
std::vector<SessionControl> allowed(std::string_view state);
bool isAllowed(SessionControl control, std::string_view state);

// The state an authored event type leads to; nothing for "complete" and
// every type not listed.
std::optional<std::string> stateImplied(std::string_view eventType);

} // namespace SessionControls
