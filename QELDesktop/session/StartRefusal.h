#pragma once

#include <optional>
#include <string>
#include <string_view>

// A refused start the program acts on: another session of the user is
// still live (409 with {"error": "session_live", "sessionId": <id>}).
struct StartRefusal {
    enum class Kind { sessionAlreadyLive };

    Kind kind = Kind::sessionAlreadyLive;
    std::string sessionId; // the session that blocks the start, trimmed

    bool operator==(const StartRefusal&) const = default;

    // Nothing for any other status or body, and for a blank id.
    static std::optional<StartRefusal> from(int status, std::string_view body);
};
