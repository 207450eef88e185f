/*
 * Reads planned clock texts such as "9:30" into minutes after midnight, picks the planned items
 * that are due now, and labels planned times in the user's clock format. due() gets the present
 * minute from the caller's minutesOfDay. It reads each plannedAt through minutes() and skips items
 * whose firedKey is already in the fired set. PickTime builds the pick-a-time candidates.
 * roundedUp() moves a time up to the next five local minutes. inAnHour(), laterToday() and
 * chooseRange() keep only times that are later than now, on the same local day and not after
 * 23:30.
 */
#include "commitments/Scheduler.h"

#include "kit/LocaleFormats.h"

#include <algorithm>
#include <date/tz.h>

using namespace std::chrono;

namespace Scheduler {

namespace {

// Plain decimal digits only: no sign, no blank.
std::optional<int> digits(std::string_view part)
{
    // At most four digits keeps the value under 10000, so the int cannot overflow.
    if (part.empty() || part.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<int> minutes(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    // Using `<=` lets the part after the last colon be read; empty parts are skipped, so "9:30"
    // gives "9" and "30", which is 570.
    while (from <= text.size()) {
        const auto colon = text.find(':', from);
        const auto part = text.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from);
        if (!part.empty()) parts.push_back(part);
        if (colon == std::string_view::npos) break;
        from = colon + 1;
    }
    // "9:30:15" has three parts and "930" has one, so both are rejected.
    if (parts.size() != 2) return std::nullopt;
    const auto hour = digits(parts[0]);
    const auto minute = digits(parts[1]);
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    return *hour * 60 + *minute;
}

int localMinutes(WallTime date, ZoneDay::Zone zone) { return ZoneDay::minutesOf(date, zone); }

std::string firedKey(const std::string& id, const std::string& plannedAt) { return id + "@" + plannedAt; }

std::vector<Due> due(WallTime now, const std::function<int(WallTime)>& minutesOfDay, const std::vector<Upcoming>& commitments,
    const std::set<std::string>& fired, int graceMinutes)
{
    const int present = minutesOfDay(now);
    std::vector<Due> out;
    for (const auto& item : commitments) {
        if (!item.plannedAt) continue;
        const auto planned = minutes(*item.plannedAt);
        if (!planned) continue;
        // Present 570, planned 565 and grace 10 give late 5, so the item is due; present 2 and
        // planned 1438 give -1436, so the grace never reaches back past midnight.
        const int late = present - *planned;
        if (late < 0 || late > graceMinutes) continue;
        if (fired.contains(firedKey(item.id, *item.plannedAt))) continue;
        out.push_back({item.id, item.title, *item.plannedAt});
    }
    // The stable sort keeps the input order among items planned with the same text.
    std::stable_sort(out.begin(), out.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    return out;
}

std::optional<std::string> clockLabel(std::string_view text, const LocaleFormats& locale)
{
    const auto value = minutes(text);
    if (!value) return std::nullopt;
    // The locale formats the hour and minute taken back out of the total: 570 becomes hour 9,
    // minute 30.
    return locale.shortTime(*value / 60, *value % 60);
}

} // namespace Scheduler

namespace PickTime {

namespace {

constexpr int kLatest = 1410; // 23:30

bool acceptable(WallTime candidate, WallTime now, ZoneDay::Zone zone)
{
    // A time counts only if it is strictly after now, on now's local day, and at or before minute
    // 1410 of that day.
    return candidate > now && ZoneDay::sameDay(candidate, now, zone) && ZoneDay::minutesOf(candidate, zone) <= kLatest;
}

std::optional<WallTime> ifAcceptable(std::optional<WallTime> candidate, WallTime now, ZoneDay::Zone zone)
{
    if (candidate && acceptable(*candidate, now, zone)) return candidate;
    return std::nullopt;
}

} // namespace

std::optional<WallTime> roundedUp(WallTime date, ZoneDay::Zone zone)
{
    // Offsets of whole minutes keep the local minute's remainder; the
    // local minute is what must land on five.
    const auto local = zone->to_local(date);
    const auto wholeMinute = date::floor<std::chrono::minutes>(local);
    const bool exact = local == wholeMinute;
    const int minute = static_cast<int>((wholeMinute - date::floor<hours>(local)).count());
    // A time already on a whole local minute that is a multiple of five is returned unchanged, so
    // 10:05:00 stays.
    if (minute % 5 == 0 && exact) return date;
    // Local 10:07:20 gives minute 7 and lands on 10:10:00; 10:05:30 is not whole and goes to
    // 10:10:00; 10:58 gives 11:00. A value is always returned.
    return date::floor<std::chrono::minutes>(date) + std::chrono::minutes(5 - minute % 5);
}

// The time one hour on, rounded up; nothing if that passes 23:30 or midnight.
std::optional<WallTime> inAnHour(WallTime now, ZoneDay::Zone zone) { return ifAcceptable(roundedUp(now + 3600s, zone), now, zone); }

std::optional<WallTime> laterToday(WallTime now, ZoneDay::Zone zone)
{
    const WallTime six = ZoneDay::at(now, 18 * 60, zone);
    const auto hour = inAnHour(now, zone);
    // Now 14:00: in an hour is 15:00 and 18:00 is later, so 18:00 is offered; now 17:30: in an
    // hour is 18:30, so 18:00 is not later and now plus two hours, 19:30, is offered instead.
    if (six > hour.value_or(now) && acceptable(six, now, zone)) return six;
    return ifAcceptable(roundedUp(now + 7200s, zone), now, zone);
}

std::optional<Range> chooseRange(WallTime now, ZoneDay::Zone zone)
{
    const auto from = roundedUp(now + 60s, zone);
    const WallTime to = ZoneDay::at(now, kLatest, zone);
    // Now 23:29:00 gives from 23:30, a range of one moment; now 23:29:30 gives 23:35, past 23:30,
    // so no range.
    if (!from || *from > to || !acceptable(*from, now, zone)) return std::nullopt;
    return Range{*from, to};
}

} // namespace PickTime
