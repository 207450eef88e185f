/*
 * Checks which command rows RemoteCommand::ask accepts when they are judged at the fixed instant
 * kNow. Each case starts from row's baseline, which is an unconsumed phone open_prepare row for
 * commitment c1 created sixty seconds before kNow. The case changes one field and names the Ask it
 * expects, or expects a refusal. Together the cases require an exact lower-case source, one of two
 * kinds, an unset consumed_at and a non-empty commitment id. They also bound the creation time to
 * under 120 seconds before kNow and at most 30 seconds after it.
 */
#include "TestMainQueue.h"
#include "backend/RemoteCommand.h"
#include "platform/ISO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace std::chrono_literals;
using RemoteCommand::Ask;

namespace {

// One parameter row. PrintTo shows name in the test output, and an empty expected means ask must
// refuse the record.
struct AskCase {
    const char* name;
    json record;
    std::optional<Ask> expected;
};
void PrintTo(const AskCase& c, std::ostream* out) { *out << c.name; }

class RemoteCommandTest : public ::testing::TestWithParam<AskCase> {};

// The instant every case is judged at.
const WallTime kNow = *ISO::date("2026-01-01T09:00:00.000Z");

// Copies each change over the baseline. The marker value "<absent>" deletes the key instead, so
// ConsumedKeyAbsent can test a missing consumed_at apart from a null one.
json row(json changes)
{
    json base = {{"id", "ra1"}, {"source", "phone"}, {"kind", "open_prepare"}, {"consumed_at", nullptr}, {"commitment_id", "c1"},
        {"created_at", "2026-01-01T08:59:00.000Z"}};
    for (auto& [key, value] : changes.items()) {
        if (value == "<absent>") {
            base.erase(key);
        } else {
            base[key] = value;
        }
    }
    return base;
}

} // namespace

// Every accepting case must also hand back the baseline's commitment id, c1, as the second member
// of the pair.
TEST_P(RemoteCommandTest, AcceptsOnlyFreshUnconsumedPhoneCommands)
{
    const auto accepted = RemoteCommand::ask(GetParam().record, kNow);
    if (!GetParam().expected) {
        EXPECT_FALSE(accepted);
        return;
    }
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->first, *GetParam().expected);
    EXPECT_EQ(accepted->second, "c1");
}

// Age119 is created 119 seconds before kNow and passes, while Age120 at exactly 120 seconds fails,
// so the age limit is strict. On the far side of kNow, 30 seconds ahead still passes and 31
// seconds ahead fails.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteCommandTest,
    ::testing::Values(AskCase{"Prepare", row(json::object()), Ask::openPrepare}, AskCase{"Stuck", row({{"kind", "open_stuck"}}), Ask::openStuck},
        AskCase{"ConsumedKeyAbsent", row({{"consumed_at", "<absent>"}}), Ask::openPrepare},
        AskCase{"OtherSource", row({{"source", "mac"}}), std::nullopt}, AskCase{"CapitalisedSource", row({{"source", "Phone"}}), std::nullopt},
        AskCase{"UnknownKind", row({{"kind", "open_settings"}}), std::nullopt},
        AskCase{"Consumed", row({{"consumed_at", "2026-01-01T08:59:30.000Z"}}), std::nullopt},
        AskCase{"NoCommitment", row({{"commitment_id", ""}}), std::nullopt},
        AskCase{"Age119", row({{"created_at", "2026-01-01T08:58:01.000Z"}}), Ask::openPrepare},
        AskCase{"Age120", row({{"created_at", "2026-01-01T08:58:00.000Z"}}), std::nullopt},
        AskCase{"PlainSeconds", row({{"created_at", "2026-01-01T08:59:00Z"}}), Ask::openPrepare},
        AskCase{"Unparseable", row({{"created_at", "yesterday"}}), std::nullopt},
        AskCase{"TenSecondsAhead", row({{"created_at", "2026-01-01T09:00:10.000Z"}}), Ask::openPrepare},
        AskCase{"ThirtySecondsAhead", row({{"created_at", "2026-01-01T09:00:30.000Z"}}), Ask::openPrepare},
        // A row dated far ahead would otherwise stay actionable for as long.
        AskCase{"FarAhead", row({{"created_at", "2026-01-01T09:00:31.000Z"}}), std::nullopt}));
