#pragma once

#include "platform/Clock.h"
#include "records/SessionView.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Why the session clock was stopped while the user was away. The cause's
// word is the pause reason written on the server, and reading it back is
// how a pause is told to be an away pause.
namespace Away {

enum class Cause {
    slept,  // the computer went to sleep
    locked, // the screen locked
    idle,   // no input for the idle limit
};

// "slept", "locked", "idle".
std::string_view rawValue(Cause cause);
// Exact words only; nothing for any other reason.
std::optional<Cause> fromRaw(std::string_view raw);

// What the return card is told: why, and for how many seconds the session
// has been paused for this absence.
struct Return {
    Cause cause = Cause::slept;
    double away = 0;

    bool operator==(const Return&) const = default;
};

// The states in which an absence pauses the session and the over-plan
// notice is raised.
const std::set<std::string, std::less<>>& pausable();
bool isPausable(std::string_view state);

// The latest of the actual start and every resume: since when the session
// has run without a break. None when all are absent.
std::optional<WallTime> liveSince(std::optional<WallTime> actualStart, const std::vector<SessionView::PauseSpan>& pauses);

} // namespace Away
