/*
 * Pins the first-session rules in FirstSession. The first test covers when the guided mark is set
 * and when the first recap shows; the second covers how sameTimeTomorrow moves a wall time to the
 * same local clock one calendar day later in a given time zone; the third covers how nextDayLabel
 * names a day, counting the small hours as the night before. Times come from the date library's
 * time-zone database, so the cases cross real clock changes.
 */
#include "records/FirstSession.h"

#include "FakeLocaleFormats.h"

#include <date/tz.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using FirstSession::Read;

namespace {

// Resolves a local day and clock in the named zone into a WallTime; choose::earliest picks the
// earlier instant when a local time occurs twice, and extra adds seconds such as the 52 that
// sameTimeTomorrow must drop.
WallTime localTime(const char* zoneName, date::local_days day, minutes clock, seconds extra = seconds(0))
{
    const auto* zone = date::locate_zone(zoneName);
    return std::chrono::time_point_cast<WallTime::duration>(zone->to_sys(day + clock + extra, date::choose::earliest));
}

} // namespace

TEST(FirstSessionRulesTest, GuidedMarkAndFirstRecapOverSwitchReadAndMark)
{
    const std::optional<WallTime> none;
    const std::optional<WallTime> marked = WallTime{} + hours(1);
    struct Row {
        const char* name;
        bool flag;
        Read read;
        std::optional<WallTime> guidedSince;
        bool marks;
        bool recap;
    };
    // Only a set flag with Read::never acts: with no guided mark yet it means shouldMarkGuided,
    // and with one already set it means isFirstRecap; unknown and ran never do either.
    const Row rows[] = {
        {"never, unmarked: marks", true, Read::never, none, true, false},
        {"never, marked: the recap", true, Read::never, marked, false, true},
        {"switch off", false, Read::never, none, false, false},
        {"switch off, marked", false, Read::never, marked, false, false},
        {"unknown never marks", true, Read::unknown, none, false, false},
        {"unknown is no recap", true, Read::unknown, marked, false, false},
        {"ran", true, Read::ran, none, false, false},
        {"ran, marked", true, Read::ran, marked, false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FirstSession::shouldMarkGuided(row.flag, row.read, row.guidedSince), row.marks) << row.name;
        EXPECT_EQ(FirstSession::isFirstRecap(row.flag, row.read, row.guidedSince), row.recap) << row.name;
    }
}

TEST(FirstSessionRulesTest, SameTimeTomorrowDropsSecondsAndKeepsTheLocalClock)
{
    using namespace date::literals;
    struct Row {
        const char* name;
        const char* zone;
        WallTime from;
        WallTime expected;
    };
    // Each row expects the same local clock on the following calendar day with the seconds
    // dropped, as in the first row, whose 52 s vanish.
    const Row rows[] = {
        {"Tuesday to Wednesday", "Europe/Berlin", localTime("Europe/Berlin", date::local_days{2026_y / 12 / 15}, 14h + 37min, 52s),
            localTime("Europe/Berlin", date::local_days{2026_y / 12 / 16}, 14h + 37min)},
        {"a month's last day", "America/New_York", localTime("America/New_York", date::local_days{2026_y / 1 / 31}, 23h + 5min),
            localTime("America/New_York", date::local_days{2026_y / 2 / 1}, 23h + 5min)},
        {"the year's last day", "UTC", localTime("UTC", date::local_days{2026_y / 12 / 31}, 9h), localTime("UTC", date::local_days{2027_y / 1 / 1}, 9h)},
        // 02:30 does not exist on the day the clocks spring forward: the first time after the gap.
        {"into a spring-forward gap", "Europe/Berlin", localTime("Europe/Berlin", date::local_days{2026_y / 3 / 28}, 2h + 30min),
            localTime("Europe/Berlin", date::local_days{2026_y / 3 / 29}, 3h)},
        {"across the fall back, 24 h and one more", "Europe/Berlin", localTime("Europe/Berlin", date::local_days{2026_y / 10 / 24}, 12h),
            localTime("Europe/Berlin", date::local_days{2026_y / 10 / 25}, 12h)},
    };
    // Each row looks its zone up by name again, so the zone used matches the one the times were
    // built in.
    for (const auto& row : rows)
        EXPECT_EQ(FirstSession::sameTimeTomorrow(row.from, date::locate_zone(row.zone)), row.expected) << row.name;
    const auto berlin = date::locate_zone("Europe/Berlin");
    const auto from = localTime("Europe/Berlin", date::local_days{date::year{2026} / 10 / 24}, 12h);
    // Across the fall back the local day is 25 hours long, so tomorrow's noon is 25 hours after
    // today's rather than 24.
    EXPECT_EQ(*FirstSession::sameTimeTomorrow(from, berlin) - from, hours(25));
    // A null zone gives an empty result instead of a time.
    EXPECT_FALSE(FirstSession::sameTimeTomorrow(from, nullptr));
}

TEST(FirstSessionRulesTest, NextDayLabelGivesTheNightToTheDayBefore)
{
    using namespace date::literals;
    FakeLocaleFormats locale;
    // Maps an ISO weekday number to the fake locale's short name, so labels come out as fixed
    // text.
    const auto abbreviated = [&](int iso) { return locale.shortWeekdayName(iso); };
    const auto* zone = date::locate_zone("America/New_York");
    const auto wednesday = date::local_days{2026_y / 12 / 16};
    struct Row {
        minutes clock;
        const char* label;
    };
    // Clock times before 04:00 belong to the previous day's night, so 00:00 and 03:59 label as the
    // day before plus "night", while 04:00 onward names the day itself.
    const Row rows[] = {{0min, "Tue night"}, {3h + 59min, "Tue night"}, {4h, "Wed"}, {23h + 59min, "Wed"}};
    for (const auto& row : rows)
        EXPECT_EQ(FirstSession::nextDayLabel(localTime("America/New_York", wednesday, row.clock), zone, abbreviated), row.label)
            << row.clock.count();
    // Monday night belongs to Sunday; the week wraps.
    EXPECT_EQ(FirstSession::nextDayLabel(localTime("America/New_York", date::local_days{2026_y / 12 / 14}, 1h), zone, abbreviated), "Sun night");
}
