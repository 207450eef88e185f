/*
 * Settles a stored next-session time against the current time: guided off wins, then no time, then
 * a future time (arm), then one passed earlier today (keep), else clear. The label and the title
 * carry that time in the locale's short style.
 */
#include "commitments/NextAsk.h"

#include "kit/LocaleFormats.h"

namespace NextAsk {

Settle decide(const std::optional<WallTime>& stored, WallTime now, bool guidedOn, ZoneDay::Zone zone)
{
    if (!guidedOn) return {Settle::Kind::off, std::nullopt};
    if (!stored) return {Settle::Kind::none, std::nullopt};
    if (*stored > now) return {Settle::Kind::arm, stored};
    if (ZoneDay::sameDay(*stored, now, zone)) return {Settle::Kind::keep, std::nullopt};
    return {Settle::Kind::clear, std::nullopt};
}

std::string timeLabel(WallTime moment, ZoneDay::Zone zone, const LocaleFormats& locale)
{
    const int minutes = ZoneDay::minutesOf(moment, zone);
    // Example: 870 minutes past midnight gives shortTime(14, 30).
    return locale.shortTime(minutes / 60, minutes % 60);
}

std::string title(const std::string& timeText) { return "It\u2019s " + timeText + ", the time you picked."; }
std::string body() { return "What\u2019s the one thing for this session?"; }

} // namespace NextAsk
