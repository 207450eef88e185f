#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"
#include "records/CoachFinishOutcome.h"
#include "records/FirstSession.h"
#include "records/SessionView.h"
#include "session/FinishPlace.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class SessionController;

// Finishing the live session. The Finish press opens the close-out where
// the finishing card belongs and hands it the actions it calls later (end
// with an outcome, the session read, the allow answer, closed); the coach's
// finish with an outcome ends the session at once. A successful end runs
// the same steps in order either way, and when the close-out goes away the
// offer to put the computer back as it was shows in the same place.
//
// Main thread. Owned through a shared_ptr; every action and answer holds it
// weakly and answers with nothing once it is gone.
class FinishRoad : public std::enable_shared_from_this<FinishRoad> {
public:
    static constexpr Seconds kProfileAskDelay{2.0};
    static constexpr const char* kNothingToEnd = "No session is running, so there was nothing to end.";
    static constexpr const char* kEndFailed = "Couldn’t end the session. Try again in a moment.";
    static constexpr const char* kConcludedMilestone = "mac_first_session_concluded";

    // What the close-out is handed by the Finish press.
    struct CloseOutActions {
        // Ends the session with an outcome code; false when it could not.
        std::function<void(const std::string& outcome, std::function<void(bool)> done)> complete;
        // Sends the session read (its body made by the close-out); the reply
        // object, or none.
        std::function<void(const nlohmann::json& body, std::function<void(std::optional<nlohmann::json>)> reply)> sessionRead;
        std::function<void(const std::string& subject, const std::string& workType, bool allowed)> answerAllow;
        // The close-out went away (window, sheet or card): runs once.
        std::function<void()> onClosed;
    };

    struct Hooks {
        std::function<std::optional<SessionView::Active>()> live;
        std::function<bool()> hasRecentSessions;
        std::function<FirstSession::Read()> firstSession;
        std::function<void()> markFirstSessionRan;
        std::function<void(const std::string& line)> trace;
        // Placement: the main window is key in the active program; the coach
        // card's frame; the screens and the pointer come with the road.
        std::function<bool()> mainWindowKey;
        std::function<std::optional<FinishPlace::Card>()> coachCard;
        std::function<bool()> coachPanelOpen;
        std::function<void()> hideCoachPanel;
        std::function<void()> closeTidyUpHint;
        std::function<void(bool)> setRecapOpen;
        std::function<void()> clearRecapAndWall;
        std::function<void(const std::string& sessionId)> setRecapShownFor;
        std::function<void()> flushPending;
        std::function<void(const SessionView::Active&, const FinishPlace&, CloseOutActions)> showCloseOut;
        // After a successful end.
        std::function<void(const std::string& commitmentId)> withdrawPickup;
        std::function<std::optional<std::string>()> userId;
        std::function<void()> refreshCalibration;
        std::function<void(const std::string& cue)> playCue;
        std::function<bool()> claimCompletionSting;
        std::function<bool()> sessionRevealSeen;
        std::function<bool(const std::string& userId, const std::string& name)> claimMilestone;
        std::function<void(const std::string& name)> reportMilestone;
        std::function<void(bool force, bool afterConclude)> refreshDailyLoop;
        std::function<void()> refreshProfileAsk;
        // When the close-out goes away.
        std::function<void()> armSessionReveal;
        std::function<void()> reloadLedger;
        // Offers to put the computer back after the concluded session, at
        // the place of the finish; nothing when there is nothing to offer.
        std::function<void(const std::string& concludedSessionId, const FinishPlace&)> offerPutBack;
        // The planning function's JSON call through the token gate.
        std::function<void(const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)>)> callBrainJSON;
    };

    FinishRoad(std::shared_ptr<SessionController> controller, const ScreenInfo& screens, MainQueue& queue, const Clock& clock);

    Hooks hooks;

    void finishSession();
    FinishPlace placeForFinish() const;
    void finishSessionWithOutcome(CoachFinishOutcome outcome, std::function<void(std::optional<std::string>)> completion);
    void offerAfterCloseOut();

    static std::string outcomeCode(CoachFinishOutcome outcome);
    // "meaningful_progress", "small_progress", "blocked", "stopped".
    static bool countsAsProgress(const std::string& code);

    bool firstSessionJustConcluded() const { return firstSessionJustConcluded_; }
    std::optional<WallTime> calibFetchedAt() const { return calibFetchedAt_; }
    const FinishPlace& finishPlace() const { return finishPlace_; }

private:
    // The steps of a successful end shared by both roads, up to the sound.
    void concludedCommon(const SessionView::Active& session, const std::string& code);
    void firstFinishMilestone();
    void complete(const SessionView::Active& session, const std::string& code, std::function<void(bool)> done);

    std::shared_ptr<SessionController> controller_;
    const ScreenInfo& screens_;
    MainQueue& queue_;
    const Clock& clock_;
    FinishPlace finishPlace_;
    std::optional<std::string> concludedSessionId_;
    bool firstSessionJustConcluded_ = false;
    std::optional<WallTime> calibFetchedAt_;
    TimerHandle profileAsk_;
};
