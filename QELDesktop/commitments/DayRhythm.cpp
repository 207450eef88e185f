/*
 * Pure rules of the daily loop. `median` and `bounded` learn a usual minute of the day from past
 * values; the rest build the morning, evening and week texts from the facts `DailyLoop` passes in.
 */
#include "commitments/DayRhythm.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"

#include <algorithm>

namespace DayRhythm {

int median(std::vector<int> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Lower middle: [4, 1, 3, 2] sorts to [1, 2, 3, 4] and index (4-1)/2 = 1 gives 2.
    return values[(values.size() - 1) / 2];
}

int bounded(const std::vector<int>& values, int floor, int fallback)
{
    std::vector<int> kept;
    for (int v : values)
        if (v >= 0 && v <= 1439) kept.push_back(v);
    // Keeps the last 14 in the given order, so callers pass the oldest first.
    if (kept.size() > 14) kept.erase(kept.begin(), kept.end() - 14);
    // Three kept values [600, 480, 500] give a median of 500, above a floor of 420. Two or fewer
    // return the fallback.
    if (kept.size() <= 2) return fallback;
    return std::max(median(kept), floor);
}

} // namespace DayRhythm

namespace MorningInvitation {

Text text(const std::optional<std::string>& boundaryTime)
{
    // An empty boundary text counts as no boundary.
    if (!boundaryTime || boundaryTime->empty()) return {"Morning.", "What's the work today?"};
    return {"Clear until " + *boundaryTime + ".", "What's the work?"};
}

} // namespace MorningInvitation

namespace EveningLine {

std::string count(int n)
{
    static constexpr const char* words[] = {"Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    // `words` starts at two, hence the index n-2.
    if (n >= 2 && n <= 9) return words[n - 2];
    return std::to_string(n);
}

std::string list(const std::vector<std::string>& items)
{
    if (items.empty()) return "";
    std::string out = items.front();
    // For A, B, C: i=1 adds ", B" and i=2, the last, adds " and C".
    for (std::size_t i = 1; i < items.size(); ++i) out += (i + 1 == items.size() ? " and " : ", ") + items[i];
    return out;
}

std::string body(const std::vector<Session>& sessions)
{
    if (sessions.empty()) return "";
    if (sessions.size() == 1) {
        const auto& s = sessions.front();
        // One session reads as its title, its minutes and its outcome label, lowercased.
        return s.title + ", " + std::to_string(s.minutes) + " min, " + Utf8Text::lowercased(Copy::outcomeLabel(s.outcome)) + ".";
    }
    int total = 0;
    std::vector<std::string> finished;
    for (const auto& s : sessions) {
        // Minutes below 1 add nothing, and only a "completed" outcome counts as finished.
        if (s.minutes >= 1) total += s.minutes;
        if (s.outcome == "completed") finished.push_back(s.title);
    }
    std::string out = count(static_cast<int>(sessions.size())) + " sessions, " + Copy::heldLength(total) + ".";
    if (!finished.empty()) out += " " + list(finished) + " finished.";
    return out;
}

} // namespace EveningLine

namespace WeekRecord {

WallTime weekStart(WallTime now, ZoneDay::Zone zone)
{
    // If `weekday` counts Sunday as 1, Monday gives (2+5)%7 = 0 days back and Sunday gives 6.
    const int back = (ZoneDay::weekday(now, zone) + 5) % 7;
    return ZoneDay::startOfDayAfter(now, -back, zone);
}

Facts facts(const std::vector<Session>& sessions, WallTime now, ZoneDay::Zone zone)
{
    const WallTime from = weekStart(now, zone);
    Facts out;
    for (const auto& s : sessions) {
        // Only sessions from the week's start up to now count.
        if (s.startedAt < from || s.startedAt > now) continue;
        ++out.sessions;
        if (s.minutes >= 1) out.heldMinutes += s.minutes;
        if (s.outcome == "completed") ++out.finished;
    }
    return out;
}

std::optional<std::string> line(const Facts& facts)
{
    if (facts.sessions < 1) return std::nullopt;
    // "session" is singular for exactly one.
    std::string out = std::to_string(facts.sessions) + " session" + (facts.sessions == 1 ? "" : "s");
    out += " \u00B7 " + Copy::heldLength(facts.heldMinutes) + " held";
    if (facts.finished > 0) out += " \u00B7 " + std::to_string(facts.finished) + " finished";
    return out;
}

} // namespace WeekRecord
