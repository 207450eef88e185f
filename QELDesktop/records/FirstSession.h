#pragma once

#include "platform/Clock.h"
#include "records/ZoneDay.h"

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The guided first session as the rest of the program sees it. The store
// keeps the per-user record behind it (SessionStore::GuidedRecord); the
// onboarding screens own the hints and the guided flow.
namespace FirstSession {

// The show-once hints, stored by raw value (the case name).
enum class Hint { tidyUp, stuck, firstCatch, recap, shapingTip, prepareTip };

inline constexpr std::array<Hint, 6> kAllHints{Hint::tidyUp, Hint::stuck, Hint::firstCatch, Hint::recap,
    Hint::shapingTip, Hint::prepareTip};

constexpr std::string_view rawValue(Hint hint)
{
    switch (hint) {
    case Hint::tidyUp: return "tidyUp";
    case Hint::stuck: return "stuck";
    case Hint::firstCatch: return "firstCatch";
    case Hint::recap: return "recap";
    case Hint::shapingTip: return "shapingTip";
    case Hint::prepareTip: return "prepareTip";
    }
    return "tidyUp";
}

constexpr std::optional<Hint> parseHint(std::string_view raw)
{
    for (auto hint : kAllHints)
        if (rawValue(hint) == raw) return hint;
    return std::nullopt;
}

// Whether the signed-in account has ever run a session.
enum class Read {
    unknown, // the read failed, or nothing is known
    never,   // no finished session that was started
    ran,     // at least one
};

// `ran` stays `ran`; otherwise a known answer wins and `unknown` keeps
// what was known.
constexpr Read merge(Read current, Read fetched)
{
    if (current == Read::ran || fetched == Read::unknown) return current;
    return fetched;
}

struct Guided {
    std::optional<WallTime> guidedSince;
    std::set<Hint> hintsSeen;
    std::optional<WallTime> nextAsk;

    bool isGuided() const { return guidedSince.has_value(); }
    bool operator==(const Guided&) const = default;
};

// Whether a starting session is the account's guided first one: the
// switch is on, the account has never run a session (an unknown read
// never marks) and it is not marked yet.
constexpr bool shouldMarkGuided(bool flag, Read read, const std::optional<WallTime>& guidedSince)
{
    return flag && read == Read::never && !guidedSince;
}

// Whether a finishing session closes the guided first session. `readAtFinish`
// is the read taken when Finish was pressed, before the finish makes it `ran`.
constexpr bool isFirstRecap(bool flag, Read readAtFinish, const std::optional<WallTime>& guidedSince)
{
    return flag && readAtFinish == Read::never && guidedSince.has_value();
}

// The same clock minute one calendar day later (seconds dropped), in the
// zone; a minute the clock skips that day is the first that exists after
// the gap, a doubled one its first occurrence.
std::optional<WallTime> sameTimeTomorrow(WallTime from, ZoneDay::Zone zone);

// The day a later session would fall on, as a short weekday; before 04:00
// the night still belongs to the day before ("Tue night" at 02:30 on a
// Wednesday). `abbreviatedWeekday` names ISO weekdays, 1 Monday to 7 Sunday.
std::string nextDayLabel(WallTime time, ZoneDay::Zone zone, const std::function<std::string(int isoWeekday)>& abbreviatedWeekday);

// Whether any of today's planned start times ("HH:MM", split at every ":"
// with empty pieces dropped, each piece a signed decimal) lies after the
// current minute of `now`; absent and unreadable entries are skipped.
bool hasPlannedAhead(const std::vector<std::optional<std::string>>& plannedAt, WallTime now, ZoneDay::Zone zone);

} // namespace FirstSession
