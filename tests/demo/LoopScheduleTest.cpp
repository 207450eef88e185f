/*
 * Checks LoopSchedule, the timetable that turns a moment in seconds into the phase, the typed
 * character count and the optional countdown text. It also checks the LoopFixture sample data the
 * demo feeds its model. One cycle lasts 14.2 seconds, so later moments wrap around, negative ones
 * fold into the recap and a non-finite time reads as the start.
 */
#include "demo/LoopSchedule.h"

#include "demo/LoopFixture.h"

#include <gtest/gtest.h>

namespace {

struct MomentCase {
    const char* name;
    double t;
    LoopPhase phase;
    int typed;
    std::optional<std::string> countdown;
};

class LoopScheduleMomentTest : public ::testing::TestWithParam<MomentCase> {};

TEST_P(LoopScheduleMomentTest, PhaseTypedCountAndCountdown)
{
    const auto& c = GetParam();
    EXPECT_EQ(LoopSchedule::phase(c.t), c.phase) << LoopPhases::name(LoopSchedule::phase(c.t));
    EXPECT_EQ(LoopSchedule::typedCount(c.t), c.typed);
    EXPECT_EQ(LoopSchedule::countdown(c.t), c.countdown);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopScheduleMomentTest,
    ::testing::Values(
        MomentCase{"Arriving", 0.3, LoopPhase::commitArrive, 0, std::nullopt},
        MomentCase{"TypingAtOneSecond", 1.0, LoopPhase::commitTyping, 4, std::nullopt},
        MomentCase{"TypingAtOneAndAHalfIsNineNotEight", 1.5, LoopPhase::commitTyping, 9, std::nullopt},
        MomentCase{"ThinkingLineComplete", 3.0, LoopPhase::commitThinking, 16, std::nullopt},
        MomentCase{"RetractStartsTheCountdown", 6.0, LoopPhase::protectRetract, 16, "44:59"},
        MomentCase{"Work", 7.0, LoopPhase::protectWork, 16, "44:58"},
        MomentCase{"Card", 9.0, LoopPhase::recoverCard, 16, "44:56"},
        MomentCase{"Leaving", 12.0, LoopPhase::recoverLeave, 16, "44:53"},
        MomentCase{"FinalMomentIsTheRecap", 13.2, LoopPhase::improveRecap, 16, std::nullopt},
        MomentCase{"WrappedCycle", 14.3, LoopPhase::commitArrive, 0, std::nullopt},
        MomentCase{"NegativeFoldsIntoTheRecap", -0.5, LoopPhase::improveRecap, 16, std::nullopt},
        MomentCase{"BoundaryBelongsToTheLaterPhase", 0.6, LoopPhase::commitTyping, 0, std::nullopt},
        MomentCase{"ManyCyclesLater", 14.2 * 100 + 9.0, LoopPhase::recoverCard, 16, "44:56"},
        MomentCase{"NotFiniteReadsAsTheStart", std::numeric_limits<double>::quiet_NaN(), LoopPhase::commitArrive, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopScheduleTest, TableConstantsAndPhases)
{
    // The final moment sits one second before the cycle ends.
    EXPECT_NEAR(LoopSchedule::total(), 14.2, 1e-9);
    EXPECT_NEAR(LoopSchedule::finalMoment(), 13.2, 1e-9);
    EXPECT_DOUBLE_EQ(LoopSchedule::start(LoopPhase::commitArrive), 0.0);
    EXPECT_NEAR(LoopSchedule::start(LoopPhase::improveRecap), 12.2, 1e-9);
    // Raw phase values run from 0 to 10; anything outside that range gives no phase.
    EXPECT_EQ(LoopPhases::fromRaw(11), std::nullopt);
    EXPECT_EQ(LoopPhases::fromRaw(-1), std::nullopt);
    ASSERT_EQ(LoopPhases::all.size(), 11u);
    for (int raw = 0; raw < 11; ++raw) EXPECT_EQ(LoopPhases::raw(LoopPhases::all[std::size_t(raw)]), raw);
    EXPECT_EQ(LoopPhases::beat(LoopPhase::commitProposal), 0);
    EXPECT_EQ(LoopPhases::beat(LoopPhase::protectWork), 1);
    EXPECT_EQ(LoopPhases::beat(LoopPhase::recoverTab), 2);
    EXPECT_EQ(LoopPhases::beat(LoopPhase::improveRecap), 3);
}

TEST(LoopScheduleTest, CountdownRunsOneSecondASecondThroughProtectAndRecover)
{
    std::vector<std::string> shown;
    // Samples every 0.05 s from 5.8 up to the recap start at 12.2, keeping each distinct countdown
    // text once.
    for (double t = 5.8; t < 12.2; t += 0.05) {
        if (auto text = LoopSchedule::countdown(t); text && (shown.empty() || shown.back() != *text)) shown.push_back(*text);
    }
    // Seven distinct values, one per second, and none appears once the recap begins.
    EXPECT_EQ(shown, (std::vector<std::string>{"44:59", "44:58", "44:57", "44:56", "44:55", "44:54", "44:53"}));
}

TEST(LoopFixtureTest, SampleData)
{
    // A fixed instant fifty years after the clock's epoch.
    const auto now = WallTime{} + std::chrono::hours(24 * 365 * 50);
    const auto session = LoopFixture::session(now);
    EXPECT_EQ(session.outcome, "Publish the pricing page");
    EXPECT_EQ(session.plannedEnd, now);
    // The sample session started 2700 s, which is 45 minutes, before its planned end, matching its
    // planned minutes.
    EXPECT_EQ(now - *session.actualStart, std::chrono::seconds(2700));
    EXPECT_EQ(session.plannedMinutes, 45);
    const auto proposal = LoopFixture::proposal();
    EXPECT_EQ(proposal.outcome(), "Publish the pricing page");
    EXPECT_EQ(proposal.plannedMinutes(), 45);
    EXPECT_EQ(LoopFixture::cannedReply().say, "Here\u2019s what that comes to.");
    const auto offer = LoopFixture::offer();
    // The sample offer is not firm and names the same outcome as the session.
    EXPECT_FALSE(offer.firm);
    EXPECT_EQ(offer.intent, "Publish the pricing page");
}

} // namespace
