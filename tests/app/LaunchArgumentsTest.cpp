/*
 * Checks how LaunchArguments reads the command line: flags are exact matches, an option's value is
 * the next argument only when it is not empty and does not look like an option, and when built
 * from argc/argv the program path is left out.
 */
#include "app/LaunchArguments.h"

#include <gtest/gtest.h>

TEST(LaunchArgumentsTest, FlagsAndOptionValues)
{
    // "--text-size" is followed by an empty string and "--demo-loop-delay" by another option, so
    // neither has a value.
    const LaunchArguments args({"--demo-loop", "--gallery", "all", "--text-size", "", "--demo-loop-delay", "--permissions", "--pretend-version", "1.2.3"});
    EXPECT_TRUE(args.has("--demo-loop"));
    EXPECT_TRUE(args.has("--permissions"));
    EXPECT_FALSE(args.has("--demo-loop-bare"));
    EXPECT_EQ(args.value("--gallery"), "all");
    EXPECT_EQ(args.value("--pretend-version"), "1.2.3");
    EXPECT_FALSE(args.value("--text-size"));       // empty value is ignored
    EXPECT_FALSE(args.value("--demo-loop-delay")); // the next argument is an option
    EXPECT_FALSE(args.value("--absent"));
}

TEST(LaunchArgumentsTest, OptionAtTheEndHasNoValueAndProgramPathIsSkipped)
{
    char program[] = "zelkor";
    char option[] = "--gallery";
    char* argv[] = {program, option};
    // From argc/argv, argv[0] is the program path, so the only argument kept is "--gallery", which
    // ends the list and has no value.
    const LaunchArguments args(2, argv);
    EXPECT_EQ(args.all().size(), 1u);
    EXPECT_TRUE(args.has("--gallery"));
    EXPECT_FALSE(args.value("--gallery"));
    EXPECT_FALSE(args.has("zelkor"));
}
