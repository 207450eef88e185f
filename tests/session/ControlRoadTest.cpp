/*
 * Tests ControlRoad, which authors session controls from the window or the coach, confirms through
 * a fake alert presenter, and handles the controller's failures and live-session conflicts. The
 * fixture routes the controller's onError both into the log and into presentControlError. It
 * routes the session-already-live callback into offerToEndBlockingSession, so tests see the whole
 * chain from a backend answer to an alert. alerts.script picks button indices in order as alerts
 * show, while alerts.answer replies later to the alert currently showing.
 */
#include "FakeAlertPresenter.h"
#include "SessionRoadsRig.h"
#include "session/ControlRoad.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;
using Call = FakeSessionBackend::Call;
using Actor = ZelkorDid::Actor;

namespace {

class ControlRoadTest : public ::testing::Test, protected SessionRoadsRig {
protected:
    ControlRoadTest()
    {
        auto& h = road->hooks;
        h.live = [this] { return live; };
        h.refreshDriftSession = [this] { log.push_back("drift.refreshSession"); };
        h.refreshPanel = [this] { log.push_back("panel.refresh"); };
        controller->onError = [this](const std::string& message) {
            log.push_back("error " + message);
            road->presentControlError(message);
        };
        controller->onSessionAlreadyLive = [this](const std::string& id, std::function<void()> retry, std::function<void()> decline) {
            road->offerToEndBlockingSession(id, std::move(retry), std::move(decline));
        };
        // Every start succeeds with s-new unless a test queues a one-shot answer ahead of it.
        backend.answer(Call::startSession, 200, R"({"sessionId":"s-new"})");
    }

    // Headlines of the shown alerts, in the order they appeared.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& alert : alerts.shown) out.push_back(alert.message);
        return out;
    }

    FakeAlertPresenter alerts;
    // Declared after alerts, so the presenter it is given is already constructed.
    std::shared_ptr<ControlRoad> road = std::make_shared<ControlRoad>(controller, did, alerts, queue.clock());
};

TEST_F(ControlRoadTest, TheThreeAlertsSayWhatTheyMust)
{
    const Alert end = ControlRoad::endConfirmation();
    EXPECT_EQ(end.message, "End this session?");
    EXPECT_EQ(end.informative, "Zelkor stops protecting and moves to wrap-up. Finish the debrief on your phone to record how it went.");
    EXPECT_EQ(end.buttons, (std::vector<std::string>{"End session", "Keep going"}));
    const Alert error = ControlRoad::controlError("Why");
    EXPECT_EQ(error.message, "Couldn’t update the session");
    EXPECT_EQ(error.informative, "Why");
    EXPECT_EQ(error.buttons, (std::vector<std::string>{"OK"}));
    const Alert blocking = ControlRoad::blockingSession();
    EXPECT_EQ(blocking.message, "One session is still open");
    EXPECT_EQ(blocking.informative, "Only one can be open at a time. Ending it records it as stopped, and this one starts straight after.");
    EXPECT_EQ(blocking.buttons, (std::vector<std::string>{"End it and start this", "Cancel"}));
}

TEST_F(ControlRoadTest, AnEndFromTheWindowIsConfirmedFirstAndNothingHappensWithoutASession)
{
    // With no live session, the end shows no confirmation and sends nothing.
    road->authorControl(SessionControl::end, true, Actor::user);
    queue.runUntilIdle();
    EXPECT_TRUE(alerts.shown.empty());

    live = running("s1", queue.now());
    // Button 1 declines, so nothing is sent and nothing is logged.
    alerts.script = {1}; // "Keep going"
    road->authorControl(SessionControl::end, true, Actor::user);
    queue.runUntilIdle();
    EXPECT_EQ(messages(), (std::vector<std::string>{"End this session?"}));
    EXPECT_TRUE(log.empty());

    alerts.script = {0}; // "End session"
    road->authorControl(SessionControl::end, true, Actor::user);
    queue.runUntilIdle();
    EXPECT_EQ(appliedEvents(), (std::vector<json>{{{"type", "end_session"}}}));
    // The confirmed end is sent as end_session and adds no did entry.
    EXPECT_TRUE(did.record().entries.empty());

    // The coach's end asks nothing.
    road->authorControl(SessionControl::end, false, Actor::coach);
    queue.runUntilIdle();
    EXPECT_EQ(alerts.shown.size(), 2u);
}

TEST_F(ControlRoadTest, AnEndAnsweredAfterTheSessionMovedOnSendsNothing)
{
    live = running("s1", queue.now());
    // The confirmation is answered only after the live session became s2, so the end meant for s1
    // is dropped rather than sent.
    road->authorControl(SessionControl::end, true, Actor::user);
    live = running("s2", queue.now());
    alerts.answer(0);
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 0u);
}

TEST_F(ControlRoadTest, RecordedPausesAndResumesAreNotedByWhoAuthoredThem)
{
    struct Case {
        SessionControl control;
        Actor actor;
        const char* state;
        bool fails;
        std::optional<ZelkorDid::Kind> noted;
    };
    // Only a pause in the active state and a resume in the paused state are noted, with the kind
    // chosen by the actor. Stuck, a pause during possible_drift and a failed pause note nothing.
    for (const Case& c : {Case{SessionControl::pause, Actor::coach, "active", false, ZelkorDid::Kind::pausedByCoach},
             Case{SessionControl::pause, Actor::user, "active", false, ZelkorDid::Kind::pausedByUser},
             Case{SessionControl::resume, Actor::user, "paused", false, ZelkorDid::Kind::resumed},
             Case{SessionControl::stuck, Actor::user, "active", false, std::nullopt},
             Case{SessionControl::pause, Actor::user, "possible_drift", false, std::nullopt},
             Case{SessionControl::pause, Actor::user, "active", true, std::nullopt}}) {
        live = running("s1", queue.now(), 25, c.state);
        backend.answer(Call::applyEvents, c.fails ? 500 : 200, "{}");
        backend.answer(Call::insertEvent, c.fails ? 500 : 201, "");
        const auto before = did.record().entries.size();
        road->authorControl(c.control, true, c.actor);
        queue.runUntilIdle();
        if (c.noted) {
            ASSERT_EQ(did.record().entries.size(), before + 1);
            EXPECT_EQ(did.record().entries.back().kind, *c.noted);
        } else {
            EXPECT_EQ(did.record().entries.size(), before);
        }
    }
    // The stuck control never asks; the failed pause showed the controller's sentence.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Couldn’t update the session"}));
}

TEST_F(ControlRoadTest, TheBlockingSessionIsEndedAndTheStartRetriedOrTheStartEndsWithoutOne)
{
    // A one-shot 409 names s-old as live; the retried start then gets the standing s-new.
    backend.answerOnce(Call::startSession, 409, R"({"error":"session_live","sessionId":"s-old"})");
    std::vector<std::string> starts;
    auto started = [&](std::optional<std::string> id) { starts.push_back(id.value_or("none")); };
    alerts.script = {0};
    controller->start("c1", std::nullopt, true, started);
    queue.runUntilIdle();
    EXPECT_EQ(messages(), (std::vector<std::string>{"One session is still open"}));
    EXPECT_EQ(starts, (std::vector<std::string>{"s-new"}));
    // Ending the blocking session sends end_session and then complete with outcome stopped. The
    // drift session is refreshed once, and the start is retried exactly once.
    EXPECT_EQ(appliedEvents(), (std::vector<json>{{{"type", "end_session"}}, {{"type", "complete"}, {"outcome", "stopped"}}}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "drift.refreshSession"), 1);
    EXPECT_EQ(backend.count(Call::startSession), 2u);

    // "Cancel": nothing ended, the start answers none and is not offered again.
    backend.answerOnce(Call::startSession, 409, R"({"error":"session_live","sessionId":"s-old"})");
    alerts.script = {1};
    controller->start("c2", std::nullopt, true, started);
    queue.runUntilIdle();
    EXPECT_EQ(starts.back(), "none");
    // The one apply call is still the first half's, since the cancelled offer sent nothing.
    EXPECT_EQ(backend.count(Call::applyEvents), 1u);
    EXPECT_EQ(alerts.shown.size(), 2u);
}

TEST_F(ControlRoadTest, AFailedEndOfTheBlockingSessionShowsBothSentencesInOrderAndDoesNotRetry)
{
    // Every start answers 409 and every end fails, so s-old is never ended and the start is not
    // retried.
    backend.answer(Call::startSession, 409, R"({"error":"session_live","sessionId":"s-old"})");
    backend.answer(Call::applyEvents, 500, "{}");
    backend.answer(Call::insertEvent, 500, "");
    std::vector<std::string> starts;
    controller->start("c1", std::nullopt, true, [&](std::optional<std::string> id) { starts.push_back(id.value_or("none")); });
    queue.runUntilIdle();
    // Takes the first button of the blocking offer, which tries to end s-old.
    ASSERT_TRUE(alerts.answer(0));
    queue.runUntilIdle();
    // One alert at a time: the controller's, then ours once it is closed.
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].informative, "Couldn’t reach Zelkor. Check your connection and try again.");
    // Closing the controller's error brings up the road's own sentence about the open session.
    ASSERT_TRUE(alerts.answer(0));
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[2].informative, "Couldn’t end the open session. Try again in a moment.");
    EXPECT_EQ(starts, (std::vector<std::string>{"none"}));
    EXPECT_EQ(backend.count(Call::startSession), 1u);
}

} // namespace
