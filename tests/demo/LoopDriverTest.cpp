/*
 * Exercises LoopDriver, which steps an AssistantModel through the scripted loop phases. It applies
 * a phase, jumps to one, feeds typed characters, and holds the coach's turn between the thinking
 * and proposal phases. A TestMainQueue supplies both the queue and the clock, so scheduled work
 * runs only when a test advances it. The tests pin that a thinking turn is sent once and answered
 * once by the proposal phase. They also pin that a wrap back to the start drops the turn, and that
 * it never reaches a driver that has been destroyed.
 */
#include "demo/LoopDriver.h"

#include "coach/AssistantModel.h"
#include "demo/LoopFixture.h"
#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

class LoopDriverTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeDisplayOptions display;
    // Held by unique_ptr so a test can destroy the driver while a copy of its model's action table
    // is still alive.
    std::unique_ptr<LoopDriver> driver = std::make_unique<LoopDriver>(queue, queue.clock(), display);

};

TEST_F(LoopDriverTest, ThinkingTwiceSendsOneTurn)
{
    driver->apply(LoopPhase::commitArrive);
    driver->apply(LoopPhase::commitThinking);
    // Snapshot of the turns after the first thinking step, so the second step can be shown to add
    // none.
    const auto turns = driver->model().turns();
    driver->apply(LoopPhase::commitThinking);
    EXPECT_EQ(driver->model().turns(), turns);
    // The coach's answer is held by the driver rather than delivered, so the model stays in its
    // thinking phase.
    EXPECT_TRUE(driver->hasPending());
    EXPECT_EQ(driver->model().state().phase, AssistantModel::Phase::thinking);
    // The sent text is the whole scripted line, 16 characters long, which is the typed count the
    // schedule reaches by the thinking phase.
    EXPECT_EQ(driver->model().state().sent, "sort out pricing");
}

TEST_F(LoopDriverTest, ProposalAnswersThePendingTurnOnce)
{
    driver->apply(LoopPhase::commitArrive);
    driver->apply(LoopPhase::commitThinking);
    driver->apply(LoopPhase::commitProposal);
    EXPECT_FALSE(driver->hasPending());
    ASSERT_EQ(driver->model().state().proposals.size(), 1u);
    EXPECT_EQ(driver->model().state().proposals[0].outcome(), "Publish the pricing page");
    // Answering the held turn also sets the writer's target to the canned reply.
    EXPECT_EQ(driver->model().writer().target(), "Here\u2019s what that comes to.");
}

TEST_F(LoopDriverTest, ProposalWithNothingPendingDoesNothing)
{
    driver->apply(LoopPhase::commitArrive);
    // With no held turn, the proposal step has nothing to answer and must leave the model's phase
    // as it was.
    const auto phase = driver->model().state().phase;
    driver->apply(LoopPhase::commitProposal);
    EXPECT_FALSE(driver->hasPending());
    EXPECT_TRUE(driver->model().state().proposals.empty());
    EXPECT_EQ(driver->model().state().phase, phase);
}

TEST_F(LoopDriverTest, TypedTextFollowsOnlyWhileArrivingOrTyping)
{
    // Before any phase is applied the typed count is ignored.
    driver->setTyped(5); // nothing applied yet
    EXPECT_EQ(driver->model().state().input, "");
    driver->apply(LoopPhase::commitArrive);
    driver->apply(LoopPhase::commitTyping);
    int changes = 0;
    auto watch = driver->model().onChanged([&] { ++changes; });
    // Eight characters of the scripted line give "sort out".
    driver->setTyped(8);
    EXPECT_EQ(driver->model().state().input, "sort out");
    const int afterFirst = changes;
    // Repeating the same count must fire no change notification.
    driver->setTyped(8);
    EXPECT_EQ(changes, afterFirst);
    // A count past the 16 characters of the line is held to the full text.
    driver->setTyped(40);
    EXPECT_EQ(driver->model().state().input, "sort out pricing");
    driver->apply(LoopPhase::commitThinking);
    const auto input = driver->model().state().input;
    // Once the turn is sent, the composer stops following the typed count.
    driver->setTyped(5);
    EXPECT_EQ(driver->model().state().input, input);
}

TEST_F(LoopDriverTest, JumpToTheCardAnswersTheProposalAndAnnouncesTheDrift)
{
    // Jumping straight to the card must leave the model where playing up to it would: the proposal
    // answered, the bar hidden, and the drift card shown but not yet answered.
    driver->jump(LoopPhase::recoverCard);
    EXPECT_EQ(driver->applied(), LoopPhase::recoverCard);
    EXPECT_FALSE(driver->hasPending());
    // The answered proposal is set aside while the drift card shows.
    const auto& parked = driver->model().parked();
    // The proposal may sit in the live state or in the parked one, so both are counted together.
    const auto proposals = driver->model().state().proposals.size() + (parked ? parked->proposals.size() : 0);
    EXPECT_EQ(proposals, 1u);
    EXPECT_FALSE(driver->bar().shown());
    EXPECT_TRUE(driver->card().shown());
    ASSERT_TRUE(driver->model().state().drift);
    EXPECT_FALSE(driver->model().state().drift->answered);
}

TEST_F(LoopDriverTest, JumpToTheRecapAnswersTheDriftWithBack)
{
    driver->jump(LoopPhase::improveRecap);
    EXPECT_FALSE(driver->bar().shown());
    EXPECT_FALSE(driver->card().shown());
    ASSERT_TRUE(driver->model().state().drift);
    // Passing through the card on the way to the recap answers the drift with the back choice.
    EXPECT_EQ(driver->model().state().drift->answeredKind, DriftChoice::Kind::back);
}

TEST_F(LoopDriverTest, WrapGivesAFreshGreetedModelWithAnEmptyComposer)
{
    driver->jump(LoopPhase::improveRecap);
    const AssistantModel* before = &driver->model();
    int replaced = 0;
    // Counts replacements so the wrap can be shown to build exactly one new model.
    auto watch = driver->onModelReplaced([&] { ++replaced; });
    // Jumping from the recap back to the first phase is a wrap: the old model is discarded and a
    // freshly greeted one takes its place.
    driver->jump(LoopPhase::commitArrive);
    EXPECT_EQ(replaced, 1);
    EXPECT_NE(&driver->model(), before);
    EXPECT_EQ(driver->model().state().input, "");
    EXPECT_TRUE(driver->model().state().proposals.empty());
    EXPECT_FALSE(driver->model().state().drift);
    EXPECT_EQ(driver->model().writer().target(), AssistantModel::kAsk);
    EXPECT_TRUE(driver->bar().shown());
    EXPECT_FALSE(driver->card().shown());
}

TEST_F(LoopDriverTest, AWrapDropsTheHeldTurnUncalled)
{
    driver->apply(LoopPhase::commitArrive);
    driver->apply(LoopPhase::commitThinking);
    ASSERT_TRUE(driver->hasPending());
    // A wrap discards the held turn without calling it, so the later proposal step finds nothing
    // to answer.
    driver->jump(LoopPhase::commitArrive);
    EXPECT_FALSE(driver->hasPending());
    driver->apply(LoopPhase::commitProposal);
    EXPECT_TRUE(driver->model().state().proposals.empty());
}

TEST_F(LoopDriverTest, ATurnHandedOverAfterTheDriverIsGoneIsDropped)
{
    // The model's table outlives neither; a copy of it made while the driver
    // lived must not write into a destroyed driver.
    driver->apply(LoopPhase::commitArrive);
    // A copy of the action table, taken while the driver still exists, is later called after the
    // driver has been destroyed.
    auto table = driver->model().actions();
    driver.reset();
    bool answered = false;
    // The completion must never run, because the driver it would answer into is gone.
    table.assistantTurn(nlohmann::json::array(), std::nullopt, [&](std::optional<AssistantTurnResult>, std::optional<std::string>) { answered = true; });
    EXPECT_FALSE(answered);
    // Advancing the queue runs anything the call scheduled, so a write into the destroyed driver
    // would happen inside this test.
    queue.advanceBy(60s);
}

TEST(LoopFixtureModelTest, DefaultTurnAnswersLocallyWithTheCannedReply)
{
    TestMainQueue queue;
    FakeDisplayOptions display;
    // Without a driver, the fixture's model answers a sent turn straight away with the canned
    // reply and one proposal.
    auto model = LoopFixture::model(queue, queue.clock(), display);
    model->begin();
    model->setInput("anything");
    model->send();
    ASSERT_EQ(model->state().proposals.size(), 1u);
    EXPECT_EQ(model->writer().target(), "Here\u2019s what that comes to.");
}

} // namespace
