/*
 * Tests HiddenLaunch, which reads a hidden setting first from the command line and otherwise from
 * user defaults, here a FakeUserDefaults. HiddenLaunch::value returns trimmed text or nothing, and
 * each table row pins one rule of that search. HiddenLaunch::isOn does the same job for a switch.
 */
#include "platform/HiddenLaunch.h"

#include "FakeUserDefaults.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kDelay = "--demo-loop-delay";
constexpr const char* kDelayKey = "ZelkorDemoLoopDelay";

// `arguments` come after the program path; `stored` is the text put into defaults, if any;
// `expected` is what value should return.
struct HiddenLaunchCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> stored;
    std::optional<std::string> expected;
};

class HiddenLaunchTest : public ::testing::TestWithParam<HiddenLaunchCase> {};

TEST_P(HiddenLaunchTest, ReadsTheFirstUsableValue)
{
    const auto& c = GetParam();
    FakeUserDefaults defaults;
    if (c.stored) defaults.set(kDelayKey, *c.stored);
    // Mirrors argv, whose first entry is the program itself.
    std::vector<std::string> arguments{"/usr/bin/zelkor"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(HiddenLaunch::value(kDelay, kDelayKey, arguments, defaults), c.expected);
}

// The table's rules are these. The value is the next, separate argument, trimmed of spaces and
// tabs but not of line breaks. A missing value, or one starting with `--`, falls back to defaults,
// while `-5` counts as a value. Only the first occurrence counts, and a blank one falls back to
// defaults rather than to a later occurrence. The `=` form is not recognised. A default is trimmed
// too, and a blank default counts as none.
INSTANTIATE_TEST_SUITE_P(Cases, HiddenLaunchTest,
    ::testing::Values(
        HiddenLaunchCase{"Value", {kDelay, "3"}, "9", "3"},
        HiddenLaunchCase{"ValueTrimmedOfBlanksAndTabs", {kDelay, " \t3 "}, std::nullopt, "3"},
        HiddenLaunchCase{"LineBreaksStay", {kDelay, "3\n"}, std::nullopt, "3\n"},
        HiddenLaunchCase{"LastArgumentFallsBack", {kDelay}, "7", "7"},
        HiddenLaunchCase{"NextOptionIsNoValue", {kDelay, "--demo-loop-bare"}, "7", "7"},
        HiddenLaunchCase{"SingleDashIsAValue", {kDelay, "-5"}, std::nullopt, "-5"},
        HiddenLaunchCase{"FirstOccurrenceOnly", {kDelay, "x", kDelay, "5"}, std::nullopt, "x"},
        HiddenLaunchCase{"BlankFirstFallsBackNotToTheSecond", {kDelay, "", kDelay, "5"}, "7", "7"},
        HiddenLaunchCase{"JoinedWithEqualsIsNotTheOption", {"--demo-loop-delay=4"}, std::nullopt, std::nullopt},
        HiddenLaunchCase{"BlankDefaultIsNone", {}, "  \t ", std::nullopt},
        HiddenLaunchCase{"DefaultTrimmed", {}, " all ", "all"},
        HiddenLaunchCase{"NothingAnywhere", {}, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored number comes back as its text, 2.5 giving "2.5", while a boolean is treated as no value
// at all.
TEST(HiddenLaunchDefaultsTest, NumberReadsAsItsTextAndOtherKindsAsAbsent)
{
    FakeUserDefaults defaults;
    defaults.set(kDelayKey, 2.5);
    EXPECT_EQ(HiddenLaunch::value(kDelay, kDelayKey, {}, defaults), "2.5");
    defaults.set(kDelayKey, true);
    EXPECT_EQ(HiddenLaunch::value(kDelay, kDelayKey, {}, defaults), std::nullopt);
}

TEST(HiddenLaunchSwitchTest, ExactArgumentElseTheDefaultsBoolean)
{
    FakeUserDefaults defaults;
    // isOn wants the exact argument: neither `--demo-loop=1` nor a longer option starting with it
    // counts. Without the argument, the boolean in defaults decides.
    EXPECT_FALSE(HiddenLaunch::isOn("--demo-loop", "ZelkorDemoLoop", {"zelkor", "--demo-loop=1", "--demo-loop-bare"}, defaults));
    EXPECT_TRUE(HiddenLaunch::isOn("--demo-loop", "ZelkorDemoLoop", {"zelkor", "--demo-loop"}, defaults));
    defaults.set("ZelkorDemoLoop", true);
    EXPECT_TRUE(HiddenLaunch::isOn("--demo-loop", "ZelkorDemoLoop", {"zelkor"}, defaults));
}

} // namespace
