#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"
#include "records/CoachLaunchChoice.h"
#include "records/FirstSession.h"
#include "records/SessionPreparationDraft.h"
#include "records/StartOutcome.h"
#include "records/WorkspaceMode.h"
#include "session/StartPreflight.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class FeatureFlags;
class SessionController;

// Every start of a session on this computer, whoever asked for it: one
// start at a time (the panel's starting mark is the guard), the workspace
// preflight and the choice between starting at once, asking the coach and
// the start sheet, then the steps that follow a session the backend
// created, in a fixed order.
//
// Main thread. Owned through a shared_ptr; every answer that comes later
// holds the road weakly and does nothing once it is gone.
class StartRoad : public std::enable_shared_from_this<StartRoad> {
public:
    using Report = std::function<void(StartOutcome)>;
    static constexpr Seconds kTidyUpDelay{1.5};
    static constexpr const char* kFailed = "That didn’t start. It’s on today, so you can start it there.";
    static constexpr const char* kFirstStartMilestone = "mac_first_session_started";

    // What the road asks of the rest of the program, set once at launch.
    struct Hooks {
        // The panel's pending-start mark.
        std::function<std::optional<std::string>()> startingCommitmentId;
        std::function<void(std::optional<std::string>)> setStartingCommitmentId;
        // Resolves the workspace preflight through the token gate, the given
        // workspace first; answers on the main queue, none without a token.
        std::function<void(const std::string& commitmentId, const std::optional<std::string>& workspaceId, WallTime askedAt,
            std::function<void(std::optional<StartPreflight>)>)> resolvePreflight;
        // The start sheet: shows the main window, fills the preflight's
        // just-used suggestion and publishes it as the sheet.
        std::function<void(const StartPreflight&)> openStartSheet;
        std::function<FirstSession::Read()> firstSession;
        std::function<std::optional<std::string>()> userId;
        std::function<void(const std::string& commitmentId)> withdrawPickup;
        // The guided first session's reminder: when it is set and when it
        // is dropped (its notification cancelled, the date cleared).
        std::function<std::optional<WallTime>(const std::string& userId)> nextAsk;
        std::function<void(const std::string& userId)> dropNextAsk;
        std::function<bool(const std::string& userId, const std::string& name)> claimMilestone;
        std::function<void(const std::string& name)> reportMilestone;
        std::function<void(const std::string& cue)> playCue;
        std::function<void()> refreshReaderSoon;
        std::function<void()> refreshDriftSession;
        // The main window's Today section and a panel refresh.
        std::function<void()> showToday;
        // The workspace's steps for a started session with a preflight.
        std::function<void(const std::string& commitmentId, const StartPreflight&)> removeFromWorkspace;
        std::function<void(const StartPreflight&, const std::string& sessionId)> registerPlanned;
        // Opens the workspace; `done` says whether windows were hidden or
        // minimised.
        std::function<void(const StartPreflight&, const std::string& sessionId, WorkspaceMode, std::function<void(bool tidied)> done)> prepare;
        std::function<void(const StartPreflight&)> rememberStart;
        std::function<void(WallTime)> workspaceSettled;
        std::function<void(const std::string& sessionId, bool workspacePrepared)> offerTidyUpHint;
    };

    StartRoad(std::shared_ptr<SessionController> controller, const FeatureFlags& flags, MainQueue& queue, const Clock& clock);

    Hooks hooks;

    void startSessionFromMac(const std::string& commitmentId, const std::optional<std::string>& workspaceId,
        std::optional<CoachLaunchChoice> coachChoice, Report report);
    // The common start step; the start sheet's start comes here directly.
    void beginSession(const std::string& commitmentId, std::optional<WorkspaceMode> mode, std::optional<StartPreflight> preflight,
        std::optional<SessionPreparationDraft> draft, Report report);

private:
    void decide(const std::string& commitmentId, std::optional<CoachLaunchChoice> coachChoice, std::optional<StartPreflight> preflight,
        Report report);
    void started(const std::string& commitmentId, const std::string& sessionId, std::optional<WorkspaceMode> mode,
        const std::optional<StartPreflight>& preflight, bool guided, const Report& report);
    void guidedBookkeeping();
    void offerTidyUp(const std::string& sessionId, bool workspacePrepared);

    std::shared_ptr<SessionController> controller_;
    const FeatureFlags& flags_;
    MainQueue& queue_;
    const Clock& clock_;
    TimerHandle tidyUpOffer_; // at most one; a newer start replaces it
};
