#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A control a user or the coach can apply to a live session, with which
// controls each session state allows and the state an authored session
// event leads to. State words are compared exactly ("Active" is not
// "active"). A plain value; every function is pure.
class SessionControl {
public:
    enum Value { pause, resume, stuck, end };

    constexpr SessionControl(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // From "pause", "resume", "stuck" or "end"; nothing for any other text.
    static std::optional<SessionControl> fromRaw(std::string_view raw);
    std::string_view rawValue() const;

    // The session event type it writes: "pause", "resume", "report_stuck",
    // "end_session".
    std::string_view eventType() const;
    // The state shown as soon as it is sent: "paused", "active", "stuck",
    // or "completing" (ours alone, until the server's ended state arrives).
    std::string_view impliedState() const;

    // The controls a state allows, in display order; none for the states
    // that do not run yet, "completing", the ended states and unknown words.
    static std::vector<SessionControl> allowed(std::string_view state);
    static bool isAllowed(SessionControl control, std::string_view state);

    // The state an authored event type leads to; nothing for "complete" and
    // every type not listed.
    static std::optional<std::string> stateImplied(std::string_view eventType);

private:
    Value value_;
};
