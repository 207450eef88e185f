/*
 * Time helpers for the guided first session: planned start times checked against the current
 * minute, the same minute one day on, and the weekday label of a later session, all read in the
 * given zone through ZoneDay.
 */
#include "records/FirstSession.h"

#include <charconv>

namespace {

std::optional<int> firstSessionSignedNumber(std::string_view piece)
{
    // from_chars rejects a leading "+", so it is dropped first; "-5" still parses and is refused
    // later by the range check in hasPlannedAhead.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    int value = 0;
    const auto* end = piece.data() + piece.size();
    const auto [at, error] = std::from_chars(piece.data(), end, value);
    // An empty piece, or one with trailing characters such as "5a", gives nothing.
    if (error != std::errc() || at != end || piece.empty()) return std::nullopt;
    return value;
}

} // namespace

namespace FirstSession {

bool hasPlannedAhead(const std::vector<std::optional<std::string>>& plannedAt, WallTime now, ZoneDay::Zone zone)
{
    const int current = ZoneDay::minutesOf(now, zone);
    for (const auto& entry : plannedAt) {
        if (!entry) continue;
        std::vector<std::string_view> pieces;
        std::string_view rest = *entry;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto piece = rest.substr(0, colon);
            if (!piece.empty()) pieces.push_back(piece);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        if (pieces.size() != 2) continue;
        const auto hours = firstSessionSignedNumber(pieces[0]);
        const auto minutes = firstSessionSignedNumber(pieces[1]);
        if (!hours || !minutes || *hours < 0 || *hours > 23 || *minutes < 0 || *minutes > 59) continue;
        // Strictly later only: with now at 09:30, "9:30" does not count and "09:31" does.
        if (*hours * 60 + *minutes > current) return true;
    }
    return false;
}

std::optional<WallTime> sameTimeTomorrow(WallTime from, ZoneDay::Zone zone)
{
    // A zone that tests false gives nothing.
    if (!zone) return std::nullopt;
    return ZoneDay::at(ZoneDay::startOfDayAfter(from, 1, zone), ZoneDay::minutesOf(from, zone), zone);
}

std::string nextDayLabel(WallTime time, ZoneDay::Zone zone, const std::function<std::string(int isoWeekday)>& abbreviatedWeekday)
{
    constexpr int kNightEndsAtMinute = 4 * 60;
    // ZoneDay counts 1 Sunday to 7 Saturday.
    const auto isoWeekday = [zone](WallTime t) { return (ZoneDay::weekday(t, zone) + 5) % 7 + 1; };
    // Example: 02:30 on a Wednesday is under 240 minutes, so the day before labels it, "Tue
    // night"; 04:00 itself already gives "Wed".
    if (ZoneDay::minutesOf(time, zone) < kNightEndsAtMinute) {
        const auto dayBefore = ZoneDay::startOfDayAfter(time, -1, zone);
        return abbreviatedWeekday(isoWeekday(dayBefore)) + " night";
    }
    return abbreviatedWeekday(isoWeekday(time));
}

} // namespace FirstSession
