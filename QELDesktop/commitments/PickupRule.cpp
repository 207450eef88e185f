/*
 * Finds when a pick-up ask should fire after a stop. ask() starts from the latest of three times:
 * the working day's opening, a delay after the stop (30 minutes with calendar access, 60 without)
 * and one minute after now. It rounds that up to a whole minute. It then walks forward past the
 * busy spans until a free window of at least 25 minutes ends no later than the earlier of the
 * working day's end and midnight. merged() puts the busy spans in the sorted, non-overlapping
 * order that walk relies on.
 */
#include "commitments/PickupRule.h"

#include <algorithm>

using namespace std::chrono;

namespace PickupRule {

namespace {

constexpr auto kAfterStopWithCalendar = seconds(1800);
constexpr auto kAfterStopWithout = seconds(3600);
constexpr auto kAfterNow = seconds(60);
constexpr auto kLeastWindow = seconds(1500);

} // namespace

std::vector<Busy> merged(std::vector<Busy> spans)
{
    // The sort is by start, so each span needs comparing only with the last one kept; `<=` also
    // joins touching spans, so 9:00–9:30 and 9:30–10:00 become 9:00–10:00.
    std::stable_sort(spans.begin(), spans.end(), [](const Busy& a, const Busy& b) { return a.start < b.start; });
    std::vector<Busy> out;
    for (const auto& span : spans) {
        if (!out.empty() && span.start <= out.back().end) {
            // The max keeps a span that lies wholly inside the previous one from cutting it short.
            out.back().end = std::max(out.back().end, span.end);
        } else {
            out.push_back(span);
        }
    }
    return out;
}

std::optional<Ask> ask(WallTime stoppedAt, WallTime now, const std::vector<Busy>& busy, bool calendarGranted, int dayStart, int dayEnd,
    ZoneDay::Zone zone)
{
    if (!ZoneDay::sameDay(now, stoppedAt, zone)) return std::nullopt; // asks never cross midnight
    // Day bounds are minutes after local midnight; an empty or reversed working day yields no ask.
    if (dayStart < 0 || dayStart >= dayEnd || dayEnd > 1440) return std::nullopt;
    const WallTime opening = ZoneDay::at(stoppedAt, dayStart, zone);
    const WallTime midnight = ZoneDay::startOfDayAfter(stoppedAt, 1, zone);
    const WallTime closing = ZoneDay::at(stoppedAt, dayEnd, zone);
    const WallTime limit = std::min(closing, midnight);

    // Stop 10:00 with the calendar read, now 10:05 and opening 9:00 give max(9:00, 10:30, 10:06) =
    // 10:30.
    WallTime fire = std::max({opening, stoppedAt + (calendarGranted ? kAfterStopWithCalendar : kAfterStopWithout), now + kAfterNow});
    fire = ZoneDay::ceilMinute(fire);

    std::vector<Busy> kept;
    for (const auto& span : busy)
        if (span.end > span.start && span.end > fire) kept.push_back(span);
    kept = merged(std::move(kept));

    while (fire < limit) {
        auto containing = std::find_if(kept.begin(), kept.end(), [&](const Busy& s) { return s.start <= fire && s.end > fire; });
        if (containing != kept.end()) {
            // Inside a busy span the firing time moves to that span's end, rounded up, and the
            // loop checks the new time again.
            fire = ZoneDay::ceilMinute(containing->end);
            continue;
        }
        auto next = std::find_if(kept.begin(), kept.end(), [&](const Busy& s) { return s.start > fire; });
        const WallTime windowEnd = next == kept.end() ? limit : std::min(next->start, limit);
        // The free run must last 1500 s (25 minutes): with fire 10:30 and the next span at 10:50,
        // the window is too short, so fire moves past that span.
        if (windowEnd - fire >= kLeastWindow) {
            if (!calendarGranted) return Ask{fire, std::nullopt, std::nullopt};
            std::optional<WallTime> clearUntil;
            if (next != kept.end() && next->start <= limit) clearUntil = next->start;
            return Ask{fire, windowEnd, clearUntil};
        }
        // No later busy span, and the run to the limit is under 25 minutes, so nothing fits today.
        if (next == kept.end()) return std::nullopt;
        fire = ZoneDay::ceilMinute(next->end);
    }
    return std::nullopt;
}

} // namespace PickupRule
