#include "sensing/TypingCadence.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double kTick = 4;

FocusContextReading field(const char* key, std::int64_t length) { return {std::nullopt, length, std::string(key)}; }

} // namespace

TEST(TypingCadenceTest, TypingTimeIsTheTickLessTheSecondsSinceTheLastKey)
{
    struct Case {
        const char* name;
        double secondsSinceKey;
        double expectedMs;
    } cases[] = {
        {"key just now", 0, 4000},
        {"key 1 s ago", 1, 3000},
        {"key exactly a tick ago", 4.0, 0},
        {"key before the tick", 4.1, 0},
        {"negative", -1, 0},
        {"never", std::numeric_limits<double>::infinity(), 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        TypingCadence cadence;
        cadence.sample(c.secondsSinceKey, std::nullopt, kTick);
        EXPECT_DOUBLE_EQ(cadence.typingMs(), c.expectedMs) << c.name;
        EXPECT_DOUBLE_EQ(cadence.lifetimeTypingMs(), c.expectedMs) << c.name;
    }
}

TEST(TypingCadenceTest, CharactersCountOnlySmallGrowthOfTheSameField)
{
    TypingCadence cadence;
    const auto never = std::numeric_limits<double>::infinity();
    cadence.sample(never, field("A", 10), kTick); // first look at A
    cadence.sample(never, field("A", 15), kTick); // +5
    cadence.sample(never, field("B", 100), kTick); // another field
    cadence.sample(never, field("B", 600), kTick); // a paste
    cadence.sample(never, field("B", 590), kTick); // a deletion
    EXPECT_EQ(cadence.charsAdded(), 5);
    cadence.sample(never, field("B", 990), kTick); // exactly 400 still counts
    EXPECT_EQ(cadence.charsAdded(), 405);
}

TEST(TypingCadenceTest, AMissingReadingBreaksTheChain)
{
    TypingCadence cadence;
    cadence.sample(1, field("A", 10), kTick);
    cadence.sample(1, std::nullopt, kTick);
    cadence.sample(1, field("A", 20), kTick);
    EXPECT_EQ(cadence.charsAdded(), 0);
}

TEST(TypingCadenceTest, ANewSegmentStartsOverButKeepsTheLifetimeTotals)
{
    TypingCadence cadence;
    cadence.sample(0, field("A", 10), kTick);
    cadence.sample(0, field("A", 13), kTick);
    cadence.resetSegment();
    cadence.sample(0, field("A", 16), kTick); // the remembered field was forgotten
    EXPECT_EQ(cadence.charsAdded(), 0);
    EXPECT_DOUBLE_EQ(cadence.typingMs(), 4000);
    EXPECT_EQ(cadence.lifetimeChars(), 3);
    EXPECT_DOUBLE_EQ(cadence.lifetimeTypingMs(), 12000);
}
