/*
 * Checks that the zone identifier comes from TZ, as a bare name, after a leading colon or at the
 * end of a zoneinfo path, and that an empty TZ gives UTC.
 */
#include "TimeZoneGuard.h"
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalTimeZoneIdentifier, ReadsTheZoneNameFromTZ)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":America/St_Johns", "America/St_Johns"},
        {"/usr/share/zoneinfo/Asia/Kolkata", "Asia/Kolkata"},
        {"", "UTC"},
    };
    for (const auto& [tz, name] : cases) {
        TimeZoneGuard zone(tz);
        EXPECT_EQ(LocalTime::zoneIdentifier(), name) << tz;
    }
}

} // namespace
