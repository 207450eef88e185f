/*
 * Checks how UserDay::today picks the user's day from an optional date key the client sent, the
 * offset from UTC in minutes and the current time in milliseconds. At -210 minutes local midnight
 * falls at 03:30 UTC, so one minute earlier is still March 3. A sent key wins only when it is a
 * real Gregorian date a day or less from the computed one; otherwise the computed day is used.
 */
#include "WireTime.h"
#include "functions/UserDay.h"

#include <gtest/gtest.h>

TEST(UserDayTest, TodayFollowsTheUsersZoneAndTrustsOnlyANearbyGregorianKey)
{
    const std::int64_t utcMidnight = *WireTime::parseIso("2026-03-04T00:00:00.000Z");
    struct Case {
        const char* name;
        std::optional<std::string> sent;
        int offset;
        std::int64_t now;
        const char* today;
    };
    const std::vector<Case> cases = {
        {"UTC-03:30, just before local midnight", std::nullopt, -210, utcMidnight + (3 * 60 + 29) * 60'000, "2026-03-03"},
        {"UTC-03:30, at local midnight", std::nullopt, -210, utcMidnight + (3 * 60 + 30) * 60'000, "2026-03-04"},
        {"UTC+05:45, local day ahead of UTC", std::nullopt, 345, utcMidnight - 60 * 60'000, "2026-03-04"},
        {"the sent key within a day", "2026-03-05", 0, utcMidnight, "2026-03-05"},
        {"a non-Gregorian key", "1404-12-13", 0, utcMidnight, "2026-03-04"},
        {"a key two days off", "2026-03-06", 0, utcMidnight, "2026-03-04"},
        {"no such date", "2026-02-30", 0, utcMidnight, "2026-03-04"},
    };
    for (const auto& c : cases) EXPECT_EQ(UserDay::today(c.sent, c.offset, c.now), c.today) << c.name;
}
