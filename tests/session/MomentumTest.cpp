/*
 * Tests check Momentum::read against worked inputs. Each scored session yields weighted parts
 * (context, flow, a delivery part only when minutes were planned, and close) plus a rounded score;
 * a session that cannot be scored yields nothing. The input helper takes active time in minutes
 * and converts it to milliseconds.
 */
#include "session/Momentum.h"

#include <gtest/gtest.h>

namespace {

MomentumInput input(std::optional<double> onContext, double activeMinutes, std::optional<std::int64_t> planned, std::int64_t drifts, std::int64_t fast,
    std::optional<double> median, bool overrideUsed, bool concluded)
{
    MomentumInput in;
    in.onContextPct = onContext;
    // Minutes to milliseconds: for example, 40 minutes becomes 2,400,000.
    in.activeMs = activeMinutes * 60000;
    in.plannedMinutes = planned;
    in.driftCount = drifts;
    in.fastRecoveries = fast;
    in.medianRecoverySec = median;
    in.overrideUsed = overrideUsed;
    in.concluded = concluded;
    return in;
}

std::vector<double> values(const MomentumRead& read)
{
    std::vector<double> out;
    for (const auto& part : read.parts) out.push_back(part.value);
    return out;
}

} // namespace

TEST(MomentumTest, WorkedExamples)
{
    struct Case {
        const char* name;
        MomentumInput in;
        std::vector<double> parts;
        std::int64_t score;
    };
    // When there is no plan there is no delivery part. For the unplanned case, the expected 64
    // matches the weighted sum 50 × 0.45 + 100 × 0.25 + 40 × 0.1 = 51.5 divided by the remaining
    // weight 0.8, which is 64.375, rounded.
    for (const Case& c : {
             // With a plan, delivery is 40 of 50 minutes, or 80. The score is 80 × 0.45 + 77.5 ×
             // 0.25 + 80 × 0.2 + 100 × 0.1 = 81.375, rounded to 81.
             Case{"planned, two drifts", input(0.8, 40, 50, 2, 1, 45, false, true), {80, 77.5, 80, 100}, 81},
             Case{"unplanned, override", input(0.5, 30, std::nullopt, 0, 0, std::nullopt, true, true), {50, 100, 40}, 64},
             Case{"off context, not concluded", input(0, 10, 60, 8, 0, std::nullopt, false, false), {0, 0, 100.0 / 6, 0}, 5},
             Case{"over the plan, clamped", input(1.2, 70, 60, 0, 0, std::nullopt, false, true), {100, 100, 100, 100}, 100},
             Case{"six drifts never below zero", input(1, 30, std::nullopt, 6, 0, std::nullopt, false, true), {100, 0, 100}, 69},
             Case{"slow recoveries give less back", input(1, 30, std::nullopt, 2, 2, 60, false, true), {100, 85.6, 100}, 96},
         }) {
        const auto read = Momentum::read(c.in);
        ASSERT_TRUE(read) << c.name;
        ASSERT_EQ(values(*read).size(), c.parts.size()) << c.name;
        for (std::size_t i = 0; i < c.parts.size(); ++i) EXPECT_NEAR(values(*read)[i], c.parts[i], 1e-9) << c.name << " part " << i;
        EXPECT_EQ(read->score, c.score) << c.name;
    }
}

TEST(MomentumTest, PartsCarryTheirKeysAndWeights)
{
    const auto read = Momentum::read(input(0.8, 40, 50, 2, 1, 45, false, true));
    ASSERT_EQ(read->parts.size(), 4u);
    EXPECT_EQ(read->parts[0].key, MomentumKey::context);
    EXPECT_EQ(read->parts[2], (MomentumRead::Part{MomentumKey::delivery, 0.2, 80}));
    EXPECT_EQ(Momentum::rawValue(MomentumKey::close), "close");
}

TEST(MomentumTest, UnscoredSessions)
{
    auto tooShort = input(0.9, 10, 20, 0, 0, std::nullopt, false, true);
    // Ten active minutes is the minimum: 599,999 ms is unscored, while 600,000 ms is scored.
    tooShort.activeMs = 599999;
    EXPECT_EQ(Momentum::read(tooShort), std::nullopt);
    tooShort.activeMs = 600000;
    EXPECT_TRUE(Momentum::read(tooShort));
    // A missing on-context share also leaves the session unscored.
    EXPECT_EQ(Momentum::read(input(std::nullopt, 60, 60, 0, 0, std::nullopt, false, true)), std::nullopt);
}

TEST(MomentumTest, HalvesRoundAwayFromZero)
{
    // Context 50, flow 100, delivery 25 (15 of 60 minutes), close 100:
    // 22.5 + 25 + 5 + 10 = 62.5.
    EXPECT_EQ(Momentum::read(input(0.5, 15, 60, 0, 0, std::nullopt, false, true))->score, 63);
}
