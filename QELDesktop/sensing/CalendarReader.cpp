#include "sensing/CalendarReader.h"

#include <algorithm>
#include <date/tz.h>

using namespace std::chrono;

namespace {

constexpr auto kHorizon = seconds(86400);

double msSince1970(WallTime t) { return duration<double, std::milli>(t.time_since_epoch()).count(); }

} // namespace

WallTime CalendarReader::startOfDay(WallTime t, Zone zone)
{
    const auto local = zone->to_local(time_point_cast<seconds>(t));
    const auto day = date::floor<date::days>(local);
    return time_point_cast<WallTime::duration>(zone->to_sys(day, date::choose::earliest));
}

WallTime CalendarReader::startOfNextDay(WallTime t, Zone zone)
{
    const auto local = zone->to_local(time_point_cast<seconds>(t));
    const auto next = date::floor<date::days>(local) + date::days(1);
    return time_point_cast<WallTime::duration>(zone->to_sys(next, date::choose::earliest));
}

WallTime CalendarReader::horizon(WallTime now) const
{
    return startOfDay(now, currentZone_()) + kHorizon;
}

std::optional<CalendarEdge> CalendarReader::edge(WallTime now) const
{
    if (!fullAccess()) return std::nullopt;
    const auto end = horizon(now);
    if (end <= now) return std::nullopt;
    return edge(source_.events(now, end), now);
}

std::optional<CalendarEdge> CalendarReader::edge(const std::vector<CalendarSpan>& spans, WallTime now)
{
    std::vector<CalendarSpan> timed;
    for (const auto& s : spans) {
        if (!s.allDay && s.end > s.start) timed.push_back(s);
    }
    std::optional<WallTime> busyUntil;
    for (const auto& s : timed) {
        if (s.start <= now && s.end > now) busyUntil = busyUntil ? std::max(*busyUntil, s.end) : s.end;
    }
    if (!busyUntil) {
        std::optional<WallTime> next;
        for (const auto& s : timed) {
            if (s.start > now) next = next ? std::min(*next, s.start) : s.start;
        }
        if (!next) return std::nullopt;
        return CalendarEdge{CalendarEdge::Kind::clearUntil, *next};
    }
    // Whole passes until nothing changes, so a chain listed out of order
    // still joins up; a span starting exactly at the end continues it.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& s : timed) {
            if (s.start <= *busyUntil && s.end > *busyUntil) {
                busyUntil = s.end;
                changed = true;
            }
        }
    }
    return CalendarEdge{CalendarEdge::Kind::busyUntil, *busyUntil};
}

std::optional<int> CalendarReader::boundaryMinutes(WallTime on, int after, Zone calendar) const
{
    if (!fullAccess() || !calendar) return std::nullopt;
    const auto dayStart = startOfDay(on, calendar);
    const auto from = dayStart + minutes(after);
    const auto to = startOfNextDay(on, calendar);
    std::optional<int> best;
    for (const auto& s : source_.events(from, to)) {
        if (s.allDay || s.start <= from) continue; // one already running does not count
        const auto local = calendar->to_local(time_point_cast<seconds>(s.start));
        const auto sinceMidnight = local - date::floor<date::days>(local);
        const int minute = static_cast<int>(duration_cast<minutes>(sinceMidnight).count());
        best = best ? std::min(*best, minute) : minute;
    }
    return best;
}

std::optional<std::vector<CalendarSpan>> CalendarReader::spans(WallTime on, WallTime from, Zone calendar) const
{
    if (!fullAccess()) return std::nullopt;
    if (!calendar) return std::vector<CalendarSpan>{};
    const auto end = startOfNextDay(on, calendar);
    if (end <= from) return std::vector<CalendarSpan>{};
    return source_.events(from, end);
}

std::vector<CalendarEvent> CalendarReader::todayEvents(WallTime now, std::size_t limit) const
{
    if (!fullAccess()) return {};
    const auto end = horizon(now);
    if (end <= now) return {};
    std::vector<CalendarSpan> kept;
    for (const auto& s : source_.events(now, end)) {
        if (!s.allDay && s.end > now) kept.push_back(s);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    if (kept.size() > limit) kept.resize(limit);
    std::vector<CalendarEvent> out;
    for (const auto& s : kept) out.push_back({msSince1970(s.start), msSince1970(s.end), s.allDay});
    return out;
}

void CalendarReader::requestAccess(std::function<void(bool granted)> completion)
{
    // The answer may come on any thread; it reaches the caller on the main
    // queue, and touches nothing of the reader.
    source_.requestAccess([&queue = queue_, completion = std::move(completion)](bool granted) {
        queue.post([completion, granted] { completion(granted); });
    });
}
