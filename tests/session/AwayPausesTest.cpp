/*
 * Drives AwayPauses through its hooks against the shared session rig, which provides the live
 * session, a queue with a controllable clock, the fake backend and the did record. The fixture
 * wires each hook to fields the tests flip (open panel, still-there question, uninvited card, idle
 * seconds). Each visible act appends a named entry to the shared log, so tests can check the order
 * of acts. pauseForAway sends a pause with its cause. checkAwayReturn raises the return card once
 * a server pause with a reason has lasted long enough. checkAwayIdle first asks whether the user
 * is still there and later pauses for idle.
 */
#include "SessionRoadsRig.h"
#include "session/AwayPauses.h"

#include <gtest/gtest.h>

#include <limits>

using nlohmann::json;
using namespace std::chrono_literals;
using Call = FakeSessionBackend::Call;

namespace {

class AwayPausesTest : public ::testing::Test, protected SessionRoadsRig {
protected:
    // The show and hide hooks keep panelOpen in step with what AwayPauses asked for, so later
    // checks see the panel as it would really be.
    AwayPausesTest()
    {
        auto& h = away->hooks;
        h.live = [this] { return live; };
        h.coachPanelOpen = [this] { return panelOpen; };
        h.showCoachPanel = [this] {
            panelOpen = true;
            log.push_back("panel.show");
        };
        h.hideCoachPanel = [this] {
            panelOpen = false;
            log.push_back("panel.hide");
        };
        h.stillThereShowing = [this] { return stillThere; };
        h.uninvitedAsk = [this] { return uninvited; };
        // The card and the ran seconds are kept in separate vectors so a test can compare each on
        // its own.
        h.announceAway = [this](const Away::Return& ret, double ran) {
            cards.push_back(ret);
            rans.push_back(ran);
            log.push_back("announceAway");
        };
        h.announceStillThere = [this] {
            stillThere = true;
            log.push_back("stillThere");
        };
        h.noteCounterHealth = [this] { ++counterChecks; };
        // idleSeconds may be set to infinity, which one test uses to mean that no input clock is
        // known.
        h.secondsSinceAnyInput = [this] { return Seconds(idleSeconds); };
        h.markOverAsked = [this](const std::string& id) { log.push_back("overAsked " + id); };
    }

    // The session as the reader shows it after reading the server's pause.
    void pausedOnServer(const std::string& reason, WallTime at)
    {
        // The pause is left open, with no resume time; checkAwayReturn measures the away from this
        // pause.
        live->state = "paused";
        live->pauses.push_back({at, std::nullopt, reason});
    }
    // The user's input stops now and the clock runs on with ticks.
    void idleFor(Seconds span)
    {
        // The idle count and the queue clock advance together, so the input clock and the queue's
        // timers agree.
        idleSeconds += span.count();
        queue.advanceBy(span);
    }

    // Built from the rig's controller, did record and queue clock before the constructor body sets
    // its hooks.
    std::shared_ptr<AwayPauses> away = std::make_shared<AwayPauses>(controller, did, queue.clock());
    bool panelOpen = false;
    bool stillThere = false;
    bool uninvited = false;
    double idleSeconds = 0;
    int counterChecks = 0;
    std::vector<Away::Return> cards;
    std::vector<double> rans;
};

TEST(AwayTest, CauseWordsAndLiveSince)
{
    // Every cause round-trips through its raw word; fromRaw rejects a changed case or a leading
    // space rather than normalising it.
    for (const auto cause : {Away::Cause::slept, Away::Cause::locked, Away::Cause::idle}) EXPECT_EQ(Away::fromRaw(Away::rawValue(cause)), cause);
    EXPECT_FALSE(Away::fromRaw("Idle"));
    EXPECT_FALSE(Away::fromRaw(" idle"));
    const WallTime t0{std::chrono::hours(500000)};
    EXPECT_FALSE(Away::liveSince(std::nullopt, {}));
    // The latest resume time wins over the start: the slept pause ended at t0+65min, and the open
    // idle pause adds no resume. With neither a start nor a resume there is no answer.
    EXPECT_EQ(Away::liveSince(t0, {{t0 + 5min, t0 + 65min, "slept"}, {t0 + 70min, std::nullopt, "idle"}}), t0 + 65min);
    EXPECT_EQ(Away::liveSince(std::nullopt, {{t0, t0 + 1min, std::nullopt}}), t0 + 1min);
}

TEST_F(AwayPausesTest, ALockPausesWithItsReasonAndFiveMinutesRaisesNoCard)
{
    const WallTime start = queue.now();
    live = running("s1", start);
    queue.advanceBy(10min);
    away->pauseForAway(Away::Cause::locked);
    queue.runUntilIdle();
    // The lock is sent as a pause event carrying reason locked, and noted as paused_locked at the
    // time of the lock, ten minutes after the start.
    EXPECT_EQ(appliedEvents(), (std::vector<json>{{{"type", "pause"}, {"reason", "locked"}}}));
    EXPECT_EQ(log, (std::vector<std::string>{"will s1 paused", "authored s1 paused"}));
    EXPECT_EQ(didKinds(), (std::vector<std::string>{"paused_locked"}));
    EXPECT_EQ(did.record().entries.back().at, start + 10min);

    pausedOnServer("locked", start + 10min);
    // Five minutes away is under the card's threshold, so the unlock raises nothing.
    queue.advanceBy(5min);
    away->checkAwayReturn(); // the unlock
    EXPECT_TRUE(cards.empty());
    EXPECT_FALSE(away->awayPromptShowing());
}

TEST_F(AwayPausesTest, TwentyMinutesAsleepRaisesTheCardAtWakeWithAwayAndRan)
{
    const WallTime start = queue.now();
    live = running("s1", start, 60);
    live->pauses.push_back({start + 5min, start + 8min, std::nullopt}); // an earlier pause of 3 minutes
    queue.advanceBy(30min);
    away->pauseForAway(Away::Cause::slept);
    queue.runUntilIdle();
    EXPECT_EQ(didKinds(), (std::vector<std::string>{"paused_slept"}));

    // Only the optimistic pause, without a reason: no card yet.
    live->state = "paused";
    live->pauses.push_back({start + 30min, std::nullopt, std::nullopt});
    queue.advanceBy(20min);
    away->checkAwayReturn();
    EXPECT_TRUE(cards.empty());

    // The re-read brings the server's pause.
    live->pauses.back().reason = "slept";
    away->checkAwayReturn();
    ASSERT_EQ(cards.size(), 1u);
    // Away is 1200 s, from the pause at 30 min to now at 50 min. Ran is the 30 min since the start
    // less the earlier 3-minute pause, which gives 27 min.
    EXPECT_EQ(cards[0], (Away::Return{Away::Cause::slept, 1200.0}));
    EXPECT_DOUBLE_EQ(rans[0], 27 * 60.0);
    EXPECT_EQ(log.back(), "announceAway");
    EXPECT_TRUE(away->awayPromptShowing());
}

TEST_F(AwayPausesTest, TheReturnCardWaitsForThirteenMinutesAndAClosedPanelAndComesOnce)
{
    const WallTime start = queue.now();
    live = running("s1", start, 60);
    pausedOnServer("locked", start);
    // 779 s is one short of the threshold, and the next second reaches 780 s.
    queue.advanceBy(Seconds(779));
    away->checkAwayReturn();
    EXPECT_TRUE(cards.empty());

    queue.advanceBy(1s);
    panelOpen = true;
    away->checkAwayReturn();
    EXPECT_TRUE(cards.empty()); // the panel is open: a later trigger brings it

    panelOpen = false;
    away->checkAwayReturn();
    EXPECT_EQ(cards.size(), 1u);
    // While the first card is unanswered, later checks raise no other card, even ten minutes on.
    panelOpen = false;
    queue.advanceBy(10min);
    away->checkAwayReturn();
    EXPECT_EQ(cards.size(), 1u); // unanswered: no second card

    // Closing the card lets the same away raise it again on the next check.
    away->awayCardClosed();
    panelOpen = false;
    away->checkAwayReturn();
    EXPECT_EQ(cards.size(), 2u);
}

TEST_F(AwayPausesTest, TheUnansweredCardStopsHoldingWhenTheSessionRunsAgainOrAnotherIsLive)
{
    const WallTime start = queue.now();
    live = running("s1", start, 60);
    pausedOnServer("idle", start);
    queue.advanceBy(15min);
    away->checkAwayReturn();
    ASSERT_EQ(cards.size(), 1u);

    // Resumed on the phone: the card is moot.
    live->state = "active";
    // Giving the open pause a resume time ends the away, so the unanswered card no longer holds.
    live->pauses.back().resumedAt = queue.now();
    away->checkAwayReturn();
    EXPECT_FALSE(away->awayPromptShowing());

    // Another session, away for long: its own card comes.
    live = running("s2", queue.now(), 60);
    pausedOnServer("slept", queue.now());
    // Fourteen minutes is over the threshold for s2, and s1's earlier card does not block it.
    queue.advanceBy(14min);
    panelOpen = false;
    away->checkAwayReturn();
    EXPECT_EQ(cards.size(), 2u);
}

TEST_F(AwayPausesTest, NothingIsPausedOutsideTheRunningStates)
{
    // None of these states, not even paused itself, gets a pause from either cause, and nothing
    // reaches the log.
    for (const char* state : {"stuck", "paused", "recovering", "interrupted", "completing", "preparing"}) {
        live = running("s1", queue.now(), 25, state);
        away->pauseForAway(Away::Cause::slept);
        away->pauseForAway(Away::Cause::locked);
        queue.runUntilIdle();
        EXPECT_TRUE(log.empty()) << state;
    }
    // With no live session, neither path sends an event or checks the counter's health.
    live.reset();
    away->pauseForAway(Away::Cause::locked);
    away->checkAwayIdle();
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 0u);
    EXPECT_EQ(counterChecks, 0);
}

TEST_F(AwayPausesTest, AFailedPauseNotesNothing)
{
    live = running("s1", queue.now());
    // Both the brain call and the event insert fail, so the controller reports failure and no did
    // entry is written.
    backend.answer(Call::applyEvents, 500, "{}");
    backend.answer(Call::insertEvent, 500, "");
    away->pauseForAway(Away::Cause::locked);
    queue.runUntilIdle();
    EXPECT_EQ(log.at(0), "will s1 paused");
    EXPECT_EQ(log.at(1), "failed s1");
    EXPECT_TRUE(did.record().entries.empty());
}

TEST_F(AwayPausesTest, TheSleepHoldIsKeptUntilThePauseIsAnswered)
{
    live = running("s1", queue.now());
    backend.hold(Call::applyEvents);
    // The hold is an opaque owner handed to pauseForAway; the weak pointer expires only once every
    // owner has let it go.
    auto hold = std::make_shared<int>(1);
    std::weak_ptr<void> watch = hold;
    away->pauseForAway(Away::Cause::slept, std::move(hold));
    queue.runUntilIdle();
    // The hold is still kept while the apply call waits, and released once its response is
    // delivered.
    EXPECT_FALSE(watch.expired());
    http.completeNext(FakeHttpTransport::response(200, "{}"));
    queue.runUntilIdle();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(didKinds(), (std::vector<std::string>{"paused_slept"}));
}

TEST_F(AwayPausesTest, IdleAsksAtTenMinutesOnceThenPausesAtThirteen)
{
    live = running("s1", queue.now(), 60);
    // 599 s is one short of the ten-minute question.
    idleFor(599s);
    away->checkAwayIdle();
    EXPECT_TRUE(log.empty());
    idleFor(1s);
    away->checkAwayIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"stillThere", "panel.show"}));
    EXPECT_EQ(didKinds(), (std::vector<std::string>{"still_there_asked"}));
    panelOpen = false;
    idleFor(60s);
    away->checkAwayIdle();
    EXPECT_EQ(log.size(), 2u); // asked once per session
    idleFor(119s);
    away->checkAwayIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 0u);
    // At 780 s with the question unanswered, the panel is hidden first and then the idle pause is
    // sent.
    idleFor(1s); // 780 s
    away->checkAwayIdle();
    queue.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"stillThere", "panel.show", "panel.hide", "will s1 paused", "authored s1 paused"}));
    EXPECT_EQ(appliedEvents(), (std::vector<json>{{{"type", "pause"}, {"reason", "idle"}}}));
    EXPECT_EQ(didKinds(), (std::vector<std::string>{"still_there_asked", "paused_idle"}));
    // Five health checks, one for each checkAwayIdle call made while the session was live.
    EXPECT_EQ(counterChecks, 5);
}

TEST_F(AwayPausesTest, AConfirmedUserIsPausedOnlyAfterThirtyMinutes)
{
    live = running("s1", queue.now(), 120);
    idleFor(600s);
    away->checkAwayIdle();
    // After a confirmation the pause waits for 1800 s of idle: 600 + 1199 s sends nothing, and the
    // next second does.
    away->stillThereConfirmed();
    stillThere = false;
    idleFor(1199s);
    away->checkAwayIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 0u);
    idleFor(1s);
    away->checkAwayIdle();
    queue.runUntilIdle();
    EXPECT_EQ(appliedEvents(), (std::vector<json>{{{"type", "pause"}, {"reason", "idle"}}}));
}

TEST_F(AwayPausesTest, IdleCountsFromTheLastResumeAndFromTheStartWhenInputIsUnknown)
{
    const WallTime start = queue.now();
    queue.advanceBy(62min);
    live = running("s1", start, 120);
    // Idle counts from the resume two minutes ago rather than the hour without input, so 3600 s of
    // input idle asks nothing.
    live->pauses.push_back({start, start + 60min, "slept"}); // resumed 2 minutes ago
    idleSeconds = 3600;
    away->checkAwayIdle();
    EXPECT_TRUE(log.empty());

    // No input clock at all: the time since the resume counts.
    idleSeconds = std::numeric_limits<double>::infinity();
    // With no input clock, the time since the resume is 2 + 8 = 10 min, which reaches the
    // question.
    queue.advanceBy(8min);
    away->checkAwayIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"stillThere", "panel.show"}));
}

TEST_F(AwayPausesTest, TheQuestionWaitsForAnUninvitedCardOrAnOpenPanel)
{
    live = running("s1", queue.now(), 60);
    idleFor(600s);
    // An uninvited card, and then an open panel, each hold the question back.
    uninvited = true;
    away->checkAwayIdle();
    uninvited = false;
    panelOpen = true;
    away->checkAwayIdle();
    EXPECT_TRUE(log.empty());
    panelOpen = false;
    away->checkAwayIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"stillThere", "panel.show"}));
}

TEST_F(AwayPausesTest, ACardForASessionPastItsPlanMarksTheOverPlanCardAsAsked)
{
    const WallTime start = queue.now();
    // The plan is 10 minutes and the lock came at 12. After 14 minutes away, the panel is shown,
    // the card is announced and the over-plan card is marked asked, in that order.
    live = running("s1", start, 10);
    pausedOnServer("locked", start + 12min);
    queue.advanceBy(12min + 14min);
    away->checkAwayReturn();
    EXPECT_EQ(log, (std::vector<std::string>{"panel.show", "announceAway", "overAsked s1"}));
}

} // namespace
