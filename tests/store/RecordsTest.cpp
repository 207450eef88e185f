/*
 * Checks the ISO timestamp helpers and the JSON mapping of AuthSession and ActivityEvent. The ISO
 * tests pin the millisecond output form and the whole-second plain form, then run the parser over
 * a table of named inputs. The record tests encode a value, count its keys and decode it back.
 * They then change single keys to show which omissions and wrong types make decoding throw a
 * nlohmann::json exception, and which ones it tolerates.
 */
#include "platform/ISO.h"
#include "store/ActivityEvent.h"
#include "store/AuthSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono;

namespace {
// Builds a UTC WallTime from calendar fields. sys_days counts from the epoch with no zone, so
// at(2026,3,4,5,6,7) is exactly 05:06:07Z, and the cast keeps the result in the system clock's own
// tick.
WallTime at(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0)
{
    return time_point_cast<system_clock::duration>(sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms});
}
} // namespace

TEST(ISOTest, FormatsUtcWithThreeFractionalDigits)
{
    EXPECT_EQ(ISO::fmt(at(2026, 3, 4, 5, 6, 7)), "2026-03-04T05:06:07.000Z");
    EXPECT_EQ(ISO::fmt(at(2026, 12, 31, 23, 59, 59, 999)), "2026-12-31T23:59:59.999Z");
    // A time before the epoch still prints its fraction forward within its own second: 500 ms
    // after 23:59:59 must read .500.
    EXPECT_EQ(ISO::fmt(at(1969, 12, 31, 23, 59, 59, 500)), "1969-12-31T23:59:59.500Z");
}

TEST(ISOTest, PlainFormIsWholeSecondsBothWays)
{
    // The fraction is dropped, not rounded: 07.999 prints as 07Z.
    EXPECT_EQ(ISO::fmtPlain(at(2026, 3, 4, 5, 6, 7, 999)), "2026-03-04T05:06:07Z");
    EXPECT_EQ(ISO::datePlain("2026-03-04T05:06:07Z"), at(2026, 3, 4, 5, 6, 7));
    // datePlain takes only the whole-second form, so even an all-zero fraction is rejected.
    EXPECT_FALSE(ISO::datePlain("2026-03-04T05:06:07.000Z"));
}

// One row of the parser table: a label, the input text, and the expected time, or nullopt when the
// text must be rejected.
struct ParseCase {
    const char* name;
    const char* text;
    std::optional<WallTime> expected;
};
// Lets gtest name a failing row by its label instead of dumping the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ISODateTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ISODateTest, Reads)
{
    // Compares optionals, so rejected text has to give nullopt rather than some default time.
    EXPECT_EQ(ISO::date(GetParam().text), GetParam().expected);
}

// Offsets are taken off to reach UTC: 05:06:07+02:00 is 03:06:07Z, and 05:06:07-03:30 is
// 08:36:07Z. Microseconds are kept beyond milliseconds. The rejected inputs cover a missing zone,
// an offset without a colon, month 13, a dot with no digits, and trailing text.
INSTANTIATE_TEST_SUITE_P(Cases, ISODateTest,
    ::testing::Values(
        ParseCase{"Milliseconds", "2026-03-04T05:06:07.089Z", at(2026, 3, 4, 5, 6, 7, 89)},
        ParseCase{"WholeSeconds", "2026-03-04T05:06:07Z", at(2026, 3, 4, 5, 6, 7)},
        ParseCase{"Microseconds", "2026-03-04T05:06:07.123456+00:00", at(2026, 3, 4, 5, 6, 7) + microseconds(123456)},
        ParseCase{"PlusTwoHours", "2026-03-04T05:06:07+02:00", at(2026, 3, 4, 3, 6, 7)},
        ParseCase{"MinusThreeThirty", "2026-03-04T05:06:07.000-03:30", at(2026, 3, 4, 8, 36, 7)},
        ParseCase{"Empty", "", std::nullopt},
        ParseCase{"DateOnly", "2026-03-04", std::nullopt},
        ParseCase{"NoZone", "2026-03-04T05:06:07", std::nullopt},
        ParseCase{"OffsetWithoutColon", "2026-03-04T05:06:07+0200", std::nullopt},
        ParseCase{"BadMonth", "2026-13-04T05:06:07Z", std::nullopt},
        ParseCase{"EmptyFraction", "2026-03-04T05:06:07.Z", std::nullopt},
        ParseCase{"Trailing", "2026-03-04T05:06:07Zjunk", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AuthSessionTest, WritesAllFiveKeysAndRequiresThemBack)
{
    // The expiry has a fractional part, so the round trip shows it stays a double.
    const AuthSession s{"a", "r", 1700000000.5, "u", ""};
    const nlohmann::json j = s;
    // An empty email is still written, which keeps the count at five.
    EXPECT_EQ(j.size(), 5u);
    EXPECT_EQ(j.at("expiresAt"), 1700000000.5);
    const auto back = j.get<AuthSession>();
    EXPECT_EQ(back.userId, "u");
    EXPECT_EQ(back.email, "");

    // Every one of the five keys is required; dropping email makes decoding throw.
    auto missing = j;
    missing.erase("email");
    EXPECT_THROW(missing.get<AuthSession>(), nlohmann::json::exception);
    // expiresAt must be a JSON number; a string or a Boolean throws.
    for (const auto& wrong : {nlohmann::json("soon"), nlohmann::json(true)}) {
        auto wrongType = j;
        wrongType["expiresAt"] = wrong;
        EXPECT_THROW(wrongType.get<AuthSession>(), nlohmann::json::exception) << wrong;
    }
    // Unknown keys are ignored when reading.
    auto extra = j;
    extra["other"] = 1;
    EXPECT_NO_THROW(extra.get<AuthSession>());
}

TEST(ActivityEventTest, AlwaysWritesThirteenKeysAndReadsMissingOrNullAsAbsent)
{
    // Only the four required fields are set; every other field stays an empty optional.
    ActivityEvent e{"mac-0A1B2C3D-1700000000000", "mac", "2026-01-01T09:00:00.000Z", "2026-01-01T09:01:00.000Z"};
    const nlohmann::json j = e;
    // All thirteen keys are written even when empty, with the empty ones as JSON null.
    EXPECT_EQ(j.size(), 13u);
    EXPECT_TRUE(j.at("app_bundle").is_null());
    EXPECT_TRUE(j.at("chars_added").is_null());

    // Nine keys are missing here; decoding treats a missing key and a null key alike, as absent.
    const nlohmann::json minimal = {{"ext_id", "x"}, {"device", "mac"}, {"started_at", "s"}, {"ended_at", "e"}};
    const auto fromMinimal = minimal.get<ActivityEvent>();
    const auto fromNulls = j.get<ActivityEvent>();
    EXPECT_FALSE(fromMinimal.app_bundle || fromMinimal.idle_ms || fromMinimal.doc_title);
    EXPECT_FALSE(fromNulls.app_bundle || fromNulls.idle_ms || fromNulls.doc_title);

    auto withValues = j;
    withValues["idle_ms"] = 1500;
    withValues["app_bundle"] = "com.google.Chrome";
    const auto full = withValues.get<ActivityEvent>();
    EXPECT_EQ(full.idle_ms, 1500);
    EXPECT_EQ(full.app_bundle, "com.google.Chrome");

    // Integer fields refuse a fraction, a Boolean and a numeric string.
    for (const auto& wrong : {nlohmann::json(1.5), nlohmann::json(true), nlohmann::json("15")}) {
        auto wrongType = withValues;
        wrongType["typing_ms"] = wrong;
        EXPECT_THROW(wrongType.get<ActivityEvent>(), nlohmann::json::exception) << wrong;
    }
    withValues["typing_ms"] = 15.0; // a whole number written as a float still reads
    EXPECT_EQ(withValues.get<ActivityEvent>().typing_ms, 15);

    // device is required, like ext_id and the two times.
    auto noDevice = minimal;
    noDevice.erase("device");
    EXPECT_THROW(noDevice.get<ActivityEvent>(), nlohmann::json::exception);
}
