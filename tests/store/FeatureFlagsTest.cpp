/*
 * Checks how feature flags read a user-defaults store. An absent key gives each flag its own
 * default. A present key decides the flag whatever type it holds: "YES" and 7 read as true, "nope"
 * reads as false. flag() with an unknown key returns the default passed in.
 */
#include "FakeUserDefaults.h"
#include "store/FeatureFlags.h"

#include <gtest/gtest.h>

TEST(FeatureFlagsTest, AbsentKeysTakeTheirDefaults)
{
    FakeUserDefaults defaults;
    FeatureFlags flags(defaults);
    EXPECT_TRUE(flags.workspaceLaunch());
    EXPECT_TRUE(flags.readWindowText());
    EXPECT_TRUE(flags.pageJudgeRescueLive()); // no key: the rescue acts
    EXPECT_FALSE(flags.pageJudgeLive());     // no key: verdicts only record
    EXPECT_FALSE(flags.witness());
}

TEST(FeatureFlagsTest, APresentKeyCountsWhateverItHolds)
{
    FakeUserDefaults defaults;
    FeatureFlags flags(defaults);
    defaults.set("ZelkorWorkspaceLaunch", false);
    EXPECT_FALSE(flags.workspaceLaunch());
    // Removing the key brings back the default at once, so flags read the store on each call.
    defaults.remove("ZelkorWorkspaceLaunch");
    EXPECT_TRUE(flags.workspaceLaunch());

    defaults.set("ZelkorWitness", "YES");
    EXPECT_TRUE(flags.witness());
    defaults.set("ZelkorDayDump", "nope"); // present and not a Boolean: its reading, not the default
    EXPECT_FALSE(flags.dayDump());
    defaults.set("ZelkorPageJudgeLive", std::int64_t{7});
    EXPECT_TRUE(flags.pageJudgeLive());
    EXPECT_FALSE(FeatureFlags::flag(defaults, "ZelkorUnheardOf", false));
}
