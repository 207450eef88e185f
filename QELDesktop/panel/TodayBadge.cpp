/*
 * Derives the sidebar Today badge from a status snapshot and picks its ink colour.
 */
#include "panel/TodayBadge.h"

#include "session/SessionUI.h"

TodayBadge TodayBadge::at(const MacStatus& status, WallTime now)
{
    const auto& active = status.session.active;
    if (!active) {
        if (!status.signedIn) return {};
        // Signed in with no session: two upcoming items give "2 of 3".
        return {Kind::count, std::to_string(status.session.upcoming.size()) + " of " + std::to_string(kDailyPlan), false, false};
    }
    const auto clock = SessionUI::liveClock(*active, now);
    // Without a live clock the text is empty; a paused session gets still, any other ticking, and
    // over follows the clock's flag.
    return {active->isPaused() ? Kind::still : Kind::ticking, clock ? clock->reading : std::string(), true, clock && clock->over};
}

Palette::Color TodayBadge::ink(bool live, bool over, bool todaySelected)
{
    using Palette::Color;
    if (live) return over ? Color::overInk : Color::live;
    return todaySelected ? Color::text2 : Color::text3;
}
