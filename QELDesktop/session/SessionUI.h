#pragma once

#include "kit/Palette.h"
#include "platform/Clock.h"
#include "records/SessionView.h"
#include "session/SessionControl.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Display helpers over the live session: one place computes the words,
// colours and controls every screen shows for it, so they always agree.
// Pure functions of their arguments.
namespace SessionUI {

using Active = SessionView::Active;

// The session clock as the plate, the coach's card, the status menu and
// the sidebar show it.
struct LiveClock {
    std::string reading;    // "24:13", or "+3:05" past the planned end
    std::string word;       // "left", "over" or "so far"
    bool over = false;      // past the planned end
    bool countsDown = false; // the session has a planned length
    bool operator==(const LiveClock&) const = default;
};

// Milliseconds of stuck time up to `now`: the closed stuck time (never
// below 0) and an open stuck period that began before `now`.
double stuckMs(const Active& session, WallTime now);
// Milliseconds of active time (not paused, not stuck) up to `now`, never
// below 0; 0 before the session started.
double activeElapsedMs(const Active& session, WallTime now);
// The active time as "4:05" or "1:02:03"; an en dash before the session
// started.
std::string elapsed(const Active& session, WallTime now);
bool isStuckPaused(const Active& session);
// The menu bar's countdown: time left, "+" and the time past the end, or
// the active time when there is no planned length; none before the start.
std::optional<std::string> barCountdown(const Active& session, WallTime now);
std::optional<LiveClock> liveClock(const Active& session, WallTime now);
std::optional<std::string> timeIn(const Active& session, WallTime now);
// Time left as a share of the committed length, 0 to 1.
std::optional<double> remainingFraction(const Active& session, WallTime now);
// Whole minutes past the planned end; none before a whole minute has passed.
std::optional<int> overtimeMinutes(const Active& session, WallTime now);

// A label and the colour it is drawn in.
struct Ink {
    std::string label;
    Palette::Color color;
    bool operator==(const Ink&) const = default;
};

struct ControlSplit {
    std::vector<SessionControl> quick; // the allowed controls other than end
    bool canConclude = false;
    bool operator==(const ControlSplit&) const = default;
};

// Compact minutes: "45m", "1h5m".
std::string shortMinutes(int minutes);

Ink outcomeMeta(std::string_view code);
Ink stateInk(std::string_view state);
ControlSplit controlSplit(std::string_view state);
// The state's badge, with why the clock stopped: stuck, or paused because
// the computer slept, the screen locked or nothing was touched.
Ink pausedBadge(const Active& session);

// `planned` then `added`, each name once (compared in lower case), first
// spelling and order kept.
std::vector<std::string> workspaceNames(const std::vector<std::string>& planned, const std::vector<std::string>& added);

// "Workspace: " and the first three expected apps and sites.
std::optional<std::string> contextLine(const Active& session);
// The same from the live workspace's planned and added names when it has
// any, else from the session.
std::optional<std::string> contextLine(const Active& session, const std::vector<std::string>& planned,
                                       const std::vector<std::string>& addedThisSession);
// With the panel's live workspace record, when there is one.
template <typename WorkspaceLive>
std::optional<std::string> contextLine(const Active& session, const WorkspaceLive* live)
{
    if (!live) return contextLine(session);
    return contextLine(session, live->planned, live->addedThisSession);
}

} // namespace SessionUI
