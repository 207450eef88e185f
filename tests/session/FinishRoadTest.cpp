/*
 * Tests drive a FinishRoad whose hooks are all replaced by lambdas. Each lambda either returns a
 * fixture field or appends a step name to the shared log, so a test can check the exact order of
 * steps as a list of strings. A finish press logs where the close-out appears and keeps its
 * CloseOutActions in closeOut. The tests then call those actions to complete, read, allow work and
 * close the session. Queued work runs only when the test queue is drained or advanced, and backend
 * calls answered with 500 make the end fail. FinishPlace::choose is tested on its own against a
 * list of screens.
 */
#include "FakeScreenInfo.h"
#include "SessionRoadsRig.h"
#include "session/FinishRoad.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;
using Call = FakeSessionBackend::Call;

namespace {

class FinishRoadTest : public ::testing::Test, protected SessionRoadsRig {
protected:
    FinishRoadTest()
    {
        // note builds a hook that logs a fixed step name; the inner lambda copies step so the name
        // outlives this call.
        auto note = [this](std::string step) { return [this, step] { log.push_back(step); }; };
        auto& h = road->hooks;
        h.live = [this] { return live; };
        h.hasRecentSessions = [this] { return hasRecent; };
        h.firstSession = [this] { return firstSession; };
        h.markFirstSessionRan = note("markFirstSessionRan");
        h.trace = [this](const std::string& line) { log.push_back(line); };
        h.mainWindowKey = [this] { return windowKey; };
        h.coachCard = [this] { return card; };
        // The coach panel counts as open exactly when a card is set, which is why the floating
        // case logs coach.hide.
        h.coachPanelOpen = [this] { return card.has_value(); };
        h.hideCoachPanel = note("coach.hide");
        h.closeTidyUpHint = note("closeTidyUpHint");
        h.setRecapOpen = [this](bool on) { log.push_back(on ? "recapOpen" : "recapClosed"); };
        h.clearRecapAndWall = note("clearRecapAndWall");
        h.setRecapShownFor = [this](const std::string& id) { log.push_back("recapShownFor " + id); };
        h.flushPending = note("flushPending");
        // The actions are kept so completeFromCloseOut and the close tests can act on the
        // close-out the road offered.
        h.showCloseOut = [this](const SessionView::Active& s, const FinishPlace& place, FinishRoad::CloseOutActions actions) {
            log.push_back("closeOut " + s.sessionId + " " + place.describe());
            closeOut = std::move(actions);
        };
        h.withdrawPickup = [this](const std::string& id) { log.push_back("withdrawPickup " + id); };
        h.userId = [] { return std::optional<std::string>("u1"); };
        h.refreshCalibration = note("refreshCalibration");
        h.playCue = [this](const std::string& cue) { log.push_back("cue " + cue); };
        // std::exchange hands the sting out once: the first claim returns true and leaves
        // stingLeft false, so every later claim returns false.
        h.claimCompletionSting = [this] { return std::exchange(stingLeft, false); };
        h.sessionRevealSeen = [] { return false; };
        // set::insert reports a name as new only the first time, so each milestone can be claimed
        // at most once per fixture.
        h.claimMilestone = [this](const std::string&, const std::string& name) { return claimed.insert(name).second; };
        h.reportMilestone = [this](const std::string& name) { log.push_back("milestone " + name); };
        // The long form is logged only when both flags are true, so the expected logs show that
        // the end asked for a forced refresh after it.
        h.refreshDailyLoop = [this](bool force, bool after) { log.push_back(force && after ? "dailyLoop(force, after)" : "dailyLoop"); };
        h.refreshProfileAsk = note("refreshProfileAsk");
        h.armSessionReveal = note("armSessionReveal");
        h.reloadLedger = note("reloadLedger");
        h.offerPutBack = [this](const std::string& id, const FinishPlace& place) { log.push_back("putBack " + id + " " + place.describe()); };
        // The reply comes synchronously with a fixed observation, so the reply line is logged
        // right after the request line.
        h.callBrainJSON = [this](const std::string& action, const json& extra, auto reply) {
            log.push_back(action + " " + extra.dump());
            reply(json{{"observation", "Good run"}});
        };
        // The live session started 20 minutes before the test clock's now.
        live = running("s1", queue.now() - 20min);
    }

    // Runs the stored close-out's complete with an outcome code, then drains the queue. If the
    // callback never fired, the expectation fails and false is returned.
    bool completeFromCloseOut(const std::string& code)
    {
        std::optional<bool> done;
        closeOut.complete(code, [&](bool ok) { done = ok; });
        queue.runUntilIdle();
        EXPECT_TRUE(done);
        return done.value_or(false);
    }

    // Declared above road because members are built in declaration order and road's initializer
    // passes screens to FinishRoad.
    FakeScreenInfo screens;
    std::shared_ptr<FinishRoad> road = std::make_shared<FinishRoad>(controller, screens, queue, queue.clock());
    FinishRoad::CloseOutActions closeOut;
    bool hasRecent = true;
    FirstSession::Read firstSession = FirstSession::Read::ran;
    bool windowKey = true;
    std::optional<FinishPlace::Card> card;
    bool stingLeft = true;
    std::set<std::string> claimed;
};

// The expected anchors follow two rules. A card anchors at its horizontal centre, with a top of
// its y plus its height, capped at its visible frame's y plus height. A pointer anchors at its own
// x, with a top of its screen's visible y plus height minus 8. For example, the right screen gives
// -200 + 1050 = 850, so the pointer's top is 842.
TEST(FinishPlaceTest, TheWindowTheCoachCardOrThePointerOnAScreenOffTheOrigin)
{
    FakeScreenInfo screens;
    screens.list = {{"left", {0, 0, 1440, 900}, {0, 0, 1440, 876}, 0, std::nullopt}, {"right", {1440, -200, 1920, 1080}, {1440, -200, 1920, 1050}, 0, std::nullopt}};
    // With the main window key, the window wins even though a card is given.
    EXPECT_EQ(FinishPlace::choose(true, FinishPlace::Card{{100, 100, 300, 200}, {0, 0, 1440, 876}}, screens), FinishPlace::window());

    // The coach card: its centre, its top unless above the visible frame.
    const FinishPlace::Card below{{1600, 400, 320, 200}, {1440, -200, 1920, 1050}};
    // Centre 1600 + 320 / 2 = 1760; top 400 + 200 = 600, which is under the cap of 850. The
    // 'above' card reaches 700 + 200 = 900 and is capped at 850.
    EXPECT_EQ(FinishPlace::choose(false, below, screens), (FinishPlace{FinishPlace::Anchor{1760, 600, {1440, -200, 1920, 1050}}}));
    const FinishPlace::Card above{{1600, 700, 320, 200}, {1440, -200, 1920, 1050}};
    EXPECT_EQ(FinishPlace::choose(false, above, screens).floating->top, 850);

    // The pointer on the right-hand screen, whose frame starts below the origin.
    screens.at = {2000, -100};
    EXPECT_EQ(FinishPlace::choose(false, std::nullopt, screens), (FinishPlace{FinishPlace::Anchor{2000, 842, {1440, -200, 1920, 1050}}}));
    // Off every screen: the first one.
    screens.at = {-500, 5000};
    // Off every screen, x stays at -500 while the frame and top come from the first screen: 0 +
    // 876 - 8 = 868.
    EXPECT_EQ(FinishPlace::choose(false, std::nullopt, screens), (FinishPlace{FinishPlace::Anchor{-500, 868, {0, 0, 1440, 876}}}));
    // No screen at all.
    screens.list.clear();
    // With no screens the frame is empty, so the top is 0 - 8 = -8.
    EXPECT_EQ(FinishPlace::choose(false, std::nullopt, screens), (FinishPlace{FinishPlace::Anchor{-500, -8, {}}}));
}

TEST_F(FinishRoadTest, WithoutALiveSessionTheFinishOnlyTraces)
{
    live.reset();
    // With no live session the press only logs its trace; no close-out is shown.
    road->finishSession();
    EXPECT_EQ(log, (std::vector<std::string>{"[finish] pressed, live=0"}));
    std::optional<std::string> answer;
    // The coach's finish answers with an explanation rather than reporting success.
    road->finishSessionWithOutcome(CoachFinishOutcome::done, [&](std::optional<std::string> text) { answer = text; });
    EXPECT_EQ(answer, "No session is running, so there was nothing to end.");
}

TEST_F(FinishRoadTest, TheFinishPressOpensTheCloseOutAndASuccessfulEndRunsItsStepsInOrder)
{
    // Every step up to showing the close-out happens during the press itself, before any queue
    // run.
    road->finishSession();
    EXPECT_EQ(log, (std::vector<std::string>{"[finish] pressed, live=1", "closeTidyUpHint", "[finish] place=window", "recapOpen", "recapShownFor s1",
                       "flushPending", "closeOut s1 window"}));
    log.clear();
    ASSERT_TRUE(completeFromCloseOut("completed"));
    // Ending writes end_session before the complete event that carries the outcome code.
    EXPECT_EQ(appliedEvents(), (std::vector<json>{{{"type", "end_session"}}, {{"type", "complete"}, {"outcome", "completed"}}}));
    EXPECT_EQ(log, (std::vector<std::string>{"will s1 completing", "authored s1 completing", "withdrawPickup c-s1", "refreshCalibration", "cue recovered",
                       "dailyLoop(force, after)"}));
    // refreshProfileAsk runs only after a two-second delay on the test clock, not with the other
    // end steps.
    queue.advanceBy(2s);
    EXPECT_EQ(log.back(), "refreshProfileAsk");

    log.clear();
    closeOut.sessionRead(json{{"sessionId", "s1"}}, [&](std::optional<json> reply) { log.push_back("reply " + reply->dump()); });
    // The default object type of nlohmann::json sorts its keys, which fixes the key order in the
    // logged dump.
    closeOut.answerAllow("site:docs.example.com", "writing", true);
    EXPECT_EQ(log, (std::vector<std::string>{"session_read {\"sessionId\":\"s1\"}", "reply {\"observation\":\"Good run\"}",
                       "add_work_allow {\"allowed\":true,\"subject\":\"site:docs.example.com\",\"workType\":\"writing\"}"}));

    // Closed: the reveal, then the put-back offer on the next turn, once.
    log.clear();
    // Closing twice arms the reveal once; the put-back waits for the next queue turn.
    closeOut.onClosed();
    closeOut.onClosed();
    EXPECT_EQ(log, (std::vector<std::string>{"armSessionReveal", "clearRecapAndWall", "reloadLedger"}));
    queue.runUntilIdle();
    EXPECT_EQ(log.back(), "putBack s1 window");
    EXPECT_EQ(std::count(log.begin(), log.end(), "armSessionReveal"), 1);
}

TEST_F(FinishRoadTest, ProgressOutcomesKeepThePickUpAndAFailedEndChangesNothing)
{
    // countsAsProgress decides the pick-up: only the codes it rejects withdraw c-s1.
    for (const char* code : {"meaningful_progress", "small_progress", "blocked", "stopped", "completed", "abandoned"}) {
        log.clear();
        road->finishSession();
        ASSERT_TRUE(completeFromCloseOut(code));
        const bool withdrawn = std::count(log.begin(), log.end(), "withdrawPickup c-s1") == 1;
        EXPECT_EQ(withdrawn, !FinishRoad::countsAsProgress(code)) << code;
    }
    log.clear();
    // With both event-writing calls answering 500, the end fails and complete reports false.
    backend.answer(Call::applyEvents, 500, "{}");
    backend.answer(Call::insertEvent, 500, "");
    road->finishSession();
    EXPECT_FALSE(completeFromCloseOut("completed"));
    // Closing after the failed end still offers the put-back owed by the loop's last successful
    // end.
    closeOut.onClosed();
    queue.runUntilIdle();
    EXPECT_EQ(std::count(log.begin(), log.end(), "putBack s1 window"), 1); // from the earlier, successful end
    log.clear();
    road->finishSession();
    closeOut.onClosed();
    queue.runUntilIdle();
    // A later close, with no successful end since that offer, shows no put-back at all, so each
    // successful end yields at most one offer.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("putBack", 0) == 0; }), 0);
}

TEST_F(FinishRoadTest, TheAccountsFirstFinishPlaysTheStingOnceAndClaimsItsMilestone)
{
    // No recent sessions and no first session on record send the end down the first-finish path.
    hasRecent = false;
    firstSession = FirstSession::Read::never;
    road->finishSession();
    ASSERT_TRUE(completeFromCloseOut("completed"));
    EXPECT_NE(std::find(log.begin(), log.end(), "cue sting-complete"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "markFirstSessionRan"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "milestone mac_first_session_concluded"), log.end());
    EXPECT_TRUE(road->firstSessionJustConcluded());

    log.clear();
    // stingLeft is now false and the milestone is already claimed, so the second end plays the
    // ordinary cue and reports no milestone.
    road->finishSession();
    ASSERT_TRUE(completeFromCloseOut("completed"));
    EXPECT_NE(std::find(log.begin(), log.end(), "cue recovered"), log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), "milestone mac_first_session_concluded"), 0);
}

TEST_F(FinishRoadTest, AFloatingCloseOutStandsWhereTheCoachCardStoodAndSoDoesThePutBack)
{
    windowKey = false;
    // The window is not key and a card is on screen: midX is 500 + 400 / 2 = 700 and the top is
    // 300 + 200 = 500, under the 876 cap.
    card = FinishPlace::Card{{500, 300, 400, 200}, {0, 0, 1440, 876}};
    road->finishSession();
    EXPECT_EQ(log.at(2), "[finish] place=floating(midX=700, top=500)");
    EXPECT_EQ(log.at(3), "coach.hide");
    ASSERT_TRUE(completeFromCloseOut("completed"));
    closeOut.onClosed();
    queue.runUntilIdle();
    // The put-back reuses the place chosen at the press.
    EXPECT_EQ(log.back(), "putBack s1 floating(midX=700, top=500)");
    EXPECT_EQ(road->finishPlace(), FinishPlace::window()); // later offers go to the window
}

TEST_F(FinishRoadTest, TheCoachsFinishEndsAtOnceWithTheMappedOutcome)
{
    hasRecent = false;
    std::optional<std::optional<std::string>> answer;
    // The coach's path ends the session at once, with no close-out; a nullopt answer means
    // success.
    road->finishSessionWithOutcome(CoachFinishOutcome::letgo, [&](std::optional<std::string> text) { answer = text; });
    queue.runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_EQ(appliedEvents().back(), (json{{"type", "complete"}, {"outcome", "abandoned"}}));
    // Unlike closing a close-out, there is no armSessionReveal here. The milestone is reported
    // with hasRecent false even though firstSession reads ran, yet the ordinary cue plays although
    // stingLeft is still true.
    EXPECT_EQ(log, (std::vector<std::string>{"flushPending", "will s1 completing", "authored s1 completing", "withdrawPickup c-s1", "refreshCalibration",
                       "cue recovered", "milestone mac_first_session_concluded", "dailyLoop(force, after)", "clearRecapAndWall", "reloadLedger",
                       "putBack s1 window"}));
    // With firstSession already reading ran, firstSessionJustConcluded stays false.
    EXPECT_FALSE(road->firstSessionJustConcluded());

    backend.answer(Call::applyEvents, 500, "{}");
    backend.answer(Call::insertEvent, 500, "");
    road->finishSessionWithOutcome(CoachFinishOutcome::done, [&](std::optional<std::string> text) { answer = text; });
    queue.runUntilIdle();
    // A failed end answers with the retry text instead of nullopt.
    EXPECT_EQ(*answer, "Couldn’t end the session. Try again in a moment.");
    struct Row {
        CoachFinishOutcome outcome;
        const char* code;
    };
    // Each coach outcome maps to one stored outcome code.
    for (const Row& r : {Row{CoachFinishOutcome::done, "completed"}, Row{CoachFinishOutcome::progress, "meaningful_progress"},
             Row{CoachFinishOutcome::little, "small_progress"}, Row{CoachFinishOutcome::blocked, "blocked"}, Row{CoachFinishOutcome::stopped, "stopped"},
             Row{CoachFinishOutcome::letgo, "abandoned"}})
        EXPECT_EQ(FinishRoad::outcomeCode(r.outcome), r.code);
}

} // namespace
