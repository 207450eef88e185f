/*
 * Turns a live session and the current time into the clock readings, labels, colours and control
 * sets shown for it, keeping no state. The time figures start from activeElapsedMs, which is the
 * span since the actual start minus every pause and the stuck time. barCountdown, liveClock,
 * timeIn, remainingFraction and overtimeMinutes combine that with SessionClock's remaining and
 * committed lengths. Durations print as m:ss below an hour and h:mm:ss from an hour on.
 */
#include "session/SessionUI.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"
#include "session/SessionClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace SessionUI {

using Palette::Color;

namespace {

double secondsBetween(WallTime from, WallTime to)
{
    // Negative when `to` is earlier than `from`.
    return std::chrono::duration<double>(to - from).count();
}

// "4:05" below an hour, "1:02:03" from an hour on.
std::string clockText(long long seconds)
{
    char text[32];
    if (seconds < 3600) {
        // For example 245 s gives "4:05", and 3723 s gives "1:02:03" on the other branch.
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    }
    return text;
}

long long wholeSeconds(double ms)
{
    // Not-a-number and infinity give 0, negatives clamp to 0, and fractions truncate: 1999.9 ms is
    // 1 s.
    if (!std::isfinite(ms)) return 0;
    return std::max(0LL, static_cast<long long>(std::trunc(ms / 1000)));
}

std::string clock(double ms)
{
    return clockText(wholeSeconds(ms));
}

std::optional<std::string> workspaceLine(const std::vector<std::string>& names)
{
    if (names.empty()) return std::nullopt;
    std::string line = "Workspace: ";
    // Only the first three names appear, and an empty list gives no line.
    for (std::size_t i = 0; i < names.size() && i < 3; ++i) {
        if (i > 0) line += ", ";
        line += names[i];
    }
    return line;
}

} // namespace

double stuckMs(const Active& session, WallTime now)
{
    // The comparison is false for not-a-number, so that case counts as 0 as well.
    double ms = session.stuckMs > 0 ? session.stuckMs : 0; // negative or not a number counts as 0
    // An open stuck period adds the time since it began; a start after `now` adds nothing.
    if (session.stuckAt && now > *session.stuckAt) ms += secondsBetween(*session.stuckAt, now) * 1000;
    return ms;
}

double activeElapsedMs(const Active& session, WallTime now)
{
    if (!session.actualStart) return 0;
    // In whole clock ticks until the end, so an open pause cancels `now`
    // exactly and a paused session's time stands still to the last bit.
    WallTime::duration active = now - *session.actualStart;
    // Each pause subtracts its span, and an open pause runs to `now`. Started 10:00, now 10:30,
    // paused 10:10–10:15 and again since 10:25: 30 − 5 − 5 = 20 minutes before stuck time.
    for (const auto& pause : session.pauses) {
        const WallTime end = pause.resumedAt.value_or(now);
        if (end > pause.at) active -= end - pause.at;
    }
    // Stuck time is subtracted last, and a negative result shows as 0.
    const double ms = std::chrono::duration<double, std::milli>(active).count() - stuckMs(session, now);
    return ms > 0 ? ms : 0;
}

std::string elapsed(const Active& session, WallTime now)
{
    if (!session.actualStart) return "\u2013";
    return clockText(wholeSeconds(activeElapsedMs(session, now)));
}

bool isStuckPaused(const Active& session)
{
    return session.stuckAt.has_value();
}

std::optional<std::string> barCountdown(const Active& session, WallTime now)
{
    if (!session.actualStart) return std::nullopt;
    const auto remaining = SessionClock::remainingMs(session, now);
    // With no planned length the reading is the active time so far, with no sign.
    if (!remaining) return clock(activeElapsedMs(session, now));
    // Past the end the overrun is shown with a plus: a remaining of −185000 ms gives "+3:05".
    if (*remaining < 0) return "+" + clock(-*remaining);
    return clock(*remaining);
}

std::optional<LiveClock> liveClock(const Active& session, WallTime now)
{
    // There is no live clock exactly when there is no bar countdown, meaning before the actual
    // start.
    auto reading = barCountdown(session, now);
    if (!reading) return std::nullopt;
    const auto remaining = SessionClock::remainingMs(session, now);
    LiveClock live;
    live.reading = std::move(*reading);
    live.over = remaining && *remaining < 0;
    live.countsDown = remaining.has_value();
    // "over" past the end, "left" while counting down, "so far" when there is no planned length.
    live.word = live.over ? "over" : remaining ? "left" : "so far";
    return live;
}

std::optional<std::string> timeIn(const Active& session, WallTime now)
{
    // Needs both a start and a committed length; the active minutes are truncated, so 59.9 minutes
    // reads as 59.
    if (!session.actualStart || !SessionClock::committedLengthMs(session)) return std::nullopt;
    return Copy::clockTimeIn(static_cast<int>(std::trunc(activeElapsedMs(session, now) / 60000)));
}

std::optional<double> remainingFraction(const Active& session, WallTime now)
{
    if (!session.plannedStart || !session.plannedEnd) return std::nullopt;
    const double committed = secondsBetween(*session.plannedStart, *session.plannedEnd) * 1000;
    // A zero, negative or not-a-number committed length gives nothing.
    if (!(committed > 0)) return std::nullopt;
    const auto remaining = SessionClock::remainingMs(session, now);
    if (!remaining) return std::nullopt;
    const double fraction = *remaining / committed;
    if (std::isnan(fraction)) return 0.0;
    // A time past the end clamps to 0, and more time left than committed clamps to 1.
    return std::clamp(fraction, 0.0, 1.0);
}

std::optional<int> overtimeMinutes(const Active& session, WallTime now)
{
    const auto remaining = SessionClock::remainingMs(session, now);
    if (!remaining || !(*remaining < 0)) return std::nullopt;
    const auto minutes = static_cast<int>(std::trunc(-*remaining / 60000));
    // Less than a whole minute over gives nothing: −59000 ms truncates to 0 minutes.
    if (minutes == 0) return std::nullopt;
    return minutes;
}

std::string shortMinutes(int minutes)
{
    if (minutes < 60) return std::to_string(minutes) + "m";
    // 65 gives "1h5m", and the minutes are not zero-padded.
    return std::to_string(minutes / 60) + "h" + std::to_string(minutes % 60) + "m";
}

Ink outcomeMeta(std::string_view code)
{
    // Codes outside the three groups keep this colour; the label comes from Copy either way.
    Color color = Color::text3;
    if (code == "completed" || code == "meaningful_progress" || code == "progressed") {
        color = Color::accentInk;
    } else if (code == "small_progress" || code == "stopped") {
        color = Color::text2;
    } else if (code == "blocked" || code == "missed") {
        color = Color::overInk;
    }
    return {Copy::outcomeLabel(code), color};
}

Ink stateInk(std::string_view state)
{
    if (state == "active") return {"IN SESSION", Color::accentInk};
    if (state == "possible_drift") return {"CHECK IN", Color::overInk};
    if (state == "drift_confirmed") return {"OFF TRACK", Color::wasteInk};
    if (state == "stuck") return {"STUCK", Color::overInk};
    if (state == "recovering") return {"RECOVERING", Color::accentInk};
    if (state == "paused") return {"PAUSED", Color::overInk};
    if (state == "preparing" || state == "ready" || state == "starting") return {"STARTING", Color::text3};
    // An unknown state shows as its own code in upper case.
    return {Utf8Text::uppercased(state), Color::text3};
}

ControlSplit controlSplit(std::string_view state)
{
    const auto allowed = SessionControls::allowed(state);
    ControlSplit split;
    for (auto control : allowed) {
        if (control != SessionControl::end) split.quick.push_back(control);
    }
    // "completing" can conclude even when the end control is not among its allowed controls.
    split.canConclude = std::find(allowed.begin(), allowed.end(), SessionControl::end) != allowed.end() ||
                        state == "completing";
    return split;
}

Ink pausedBadge(const Active& session)
{
    Ink badge = stateInk(session.state);
    // Stuck takes precedence: a stuck session never shows a pause reason.
    if (isStuckPaused(session)) {
        badge.label += " \u00B7 Clock held, still protected";
        return badge;
    }
    if (session.state != "paused") return badge;
    // Searches from the newest pause. An unknown reason adds no suffix, and a paused session with
    // no open pause gets the plain badge.
    for (auto pause = session.pauses.rbegin(); pause != session.pauses.rend(); ++pause) {
        if (pause->resumedAt) continue;
        // The latest open pause says why.
        if (!pause->reason) return badge;
        if (*pause->reason == "slept") badge.label += " \u00B7 your Mac slept";
        else if (*pause->reason == "locked") badge.label += " \u00B7 your screen locked";
        else if (*pause->reason == "idle") badge.label += " \u00B7 no activity";
        return badge;
    }
    return badge;
}

std::vector<std::string> workspaceNames(const std::vector<std::string>& planned, const std::vector<std::string>& added)
{
    std::vector<std::string> names = planned;
    names.insert(names.end(), added.begin(), added.end());
    return Utf8Text::uniqueCaseless(names);
}

std::optional<std::string> contextLine(const Active& session)
{
    std::vector<std::string> names = session.expectedApps;
    names.insert(names.end(), session.expectedSites.begin(), session.expectedSites.end());
    return workspaceLine(names);
}

std::optional<std::string> contextLine(const Active& session, const std::vector<std::string>& planned,
                                       const std::vector<std::string>& addedThisSession)
{
    // The session's own apps and sites are used only when the planned and added names together are
    // empty.
    if (auto line = workspaceLine(workspaceNames(planned, addedThisSession))) return line;
    return contextLine(session);
}

} // namespace SessionUI
