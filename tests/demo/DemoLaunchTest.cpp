/*
 * Checks how the demo's launch settings are read. A start-delay string is parsed strictly and
 * capped. Command-line flags or stored defaults decide whether the demo opens or runs bare. The
 * test also fixes which content size each mode gets.
 */
#include "demo/DemoLaunch.h"

#include "FakeUserDefaults.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoLaunchTest, DelayIsParsedStrictlyAndHeldToTenMinutes)
{
    struct Case {
        const char* text;
        double seconds;
    };
    // Only a plain finite number is accepted: 1e300 is finite and held to 600, but 1e400 overflows
    // a double and reads as 0. A leading space or plus sign also gives 0, as do a unit suffix,
    // words, inf and nan.
    const std::vector<Case> cases{
        {"2.5", 2.5}, {"0", 0}, {"-3", 0}, {"2s", 0}, {"two", 0}, {"inf", 0}, {"nan", 0},
        {"1e300", 600}, {"1e400", 0}, {"600.5", 600}, {"", 0}, {" 2", 0}, {"+2", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DemoLaunch::parseDelay(c.text), c.seconds) << c.text;
}

TEST(DemoLaunchTest, OptionsFromTheCommandLineOrTheDefaults)
{
    FakeUserDefaults defaults;
    const std::vector<std::string> bareAlone{"zelkor", "--demo-loop-bare"};
    EXPECT_FALSE(DemoLaunch::openRequested(bareAlone, defaults));
    EXPECT_TRUE(DemoLaunch::bareRequested(bareAlone, defaults));
    // The open flag must match exactly, so "--demo-loop=1" does not count, and "--demo-loop-bare"
    // alone asks for bare without asking to open.
    EXPECT_FALSE(DemoLaunch::openRequested({"zelkor", "--demo-loop=1"}, defaults));
    EXPECT_TRUE(DemoLaunch::openRequested({"zelkor", "--demo-loop"}, defaults));
    // The spaces around this command-line value do not stop it reading as 2.5, unlike parseDelay("
    // 2") above.
    EXPECT_EQ(DemoLaunch::startDelay({"zelkor", "--demo-loop-delay", " 2.5 "}, defaults), 2.5);
    // With no flag on the command line, the stored defaults decide both the delay and whether the
    // demo opens.
    defaults.set(DemoLaunch::kDelayKey, 4.0);
    defaults.set(DemoLaunch::kOpenKey, true);
    EXPECT_EQ(DemoLaunch::startDelay({"zelkor"}, defaults), 4.0);
    EXPECT_TRUE(DemoLaunch::openRequested({"zelkor"}, defaults));
    EXPECT_EQ(DemoLaunch::contentSize(true), (DemoLaunch::Size{1440, 900}));
    EXPECT_EQ(DemoLaunch::contentSize(false), (DemoLaunch::Size{880, 566}));
}

} // namespace
