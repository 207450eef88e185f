#pragma once

#include "platform/Clock.h"

#include <optional>
#include <string_view>

// How the token gate reads a failed refresh, and how long it waits before
// the next try. Pure.
namespace AuthRefresh {

enum class Verdict {
    deadSession, // the refresh token is dead: sign out
    transient,   // keep the session and try again later
};

// A dead session only when the server answered 400, 401 or 403 (402 is not
// a refusal of the token) and the lower-cased body names one of the known
// markers of a dead refresh token; everything else is transient.
Verdict verdict(std::optional<int> status, std::string_view body);

// The wait before the next try after `attempt` consecutive transient
// failures: 2, 5, 15 and 45 s, then 120 s for every later attempt.
Seconds delay(int attempt);

} // namespace AuthRefresh
