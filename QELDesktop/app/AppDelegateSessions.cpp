#include "app/AppDelegate.h"

#include "account/AccountService.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "app/PanelWindow.h"
#include "coach/BrainCoachStream.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "records/MoveLoop.h"
#include "sensing/ActivityHealth.h"
#include "sensing/ActivityTracker.h"
#include "sensing/InputClocks.h"
#include "session/AwayPauses.h"
#include "session/ControlRoad.h"
#include "session/FinishRoad.h"
#include "session/MoveActions.h"
#include "session/Overtime.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/SessionStore.h"

#include <QGuiApplication>

// The session's roads: starting, away pauses, overtime and extending, and
// the actions on the steps, with the slots of the action tables that reach
// them. Every hook holds the delegate weakly.

std::optional<SessionView::Active> AppDelegate::liveSession() const { return sessionReader_->view().active; }

void AppDelegate::wireSessionRoads()
{
    auto live = weakly([](AppDelegate& self) { return self.liveSession(); });

    auto& s = startRoad_->hooks;
    s.startingCommitmentId = weakly([](AppDelegate& self) { return self.panelModel_.startingCommitmentId(); });
    s.setStartingCommitmentId = weakly([](AppDelegate& self, std::optional<std::string> id) { self.panelModel_.setStartingCommitmentId(std::move(id)); });
    s.firstSession = weakly([](AppDelegate& self) { return self.sessionReader_->firstSession(); });
    s.userId = weakly([](AppDelegate& self) { return self.gate_->userId(); });
    s.nextAsk = weakly([](AppDelegate& self, const std::string& userId) -> std::optional<WallTime> {
        const auto prefs = self.store_->readPrefs();
        if (!prefs.guidedByUser) return std::nullopt;
        const auto it = prefs.guidedByUser->find(userId);
        return it == prefs.guidedByUser->end() ? std::nullopt : it->second.nextAsk;
    });
    s.dropNextAsk = weakly([](AppDelegate& self, const std::string& userId) {
        self.notifier_->cancel({"zelkor.next"});
        self.store_->setNextAsk(userId, std::nullopt);
    });
    s.claimMilestone = weakly([](AppDelegate& self, const std::string& userId, const std::string& name) { return self.store_->claimMilestone(userId, name); });
    s.reportMilestone = weakly([](AppDelegate& self, const std::string& name) { self.flush_->reportMilestone(name); });
    s.refreshReaderSoon = weakly([](AppDelegate& self) { self.sessionReader_->refreshSoon(); });
    s.refreshDriftSession = weakly([](AppDelegate& self) { self.driftMonitor_->refreshSession(); });
    s.showToday = weakly([](AppDelegate& self) {
        self.panelModel_.setSection(PanelModel::Section::today);
        self.panelModel_.refresh();
    });

    auto& a = away_->hooks;
    a.live = live;
    a.noteCounterHealth = weakly([](AppDelegate& self) {
        if (self.health_) self.health_->noteCounterHealth();
    });
    a.secondsSinceAnyInput = weakly([](AppDelegate& self) { return self.inputClocks_->secondsSinceAnyInput(); });
    a.markOverAsked = weakly([](AppDelegate& self, const std::string& sessionId) { self.overtime_->markAsked(sessionId); });

    overtime_->tokenProvider = tokenProvider();
    auto& o = overtime_->hooks;
    o.live = live;
    o.applicationActive = [] { return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive; };
    o.noticesDeliverable = weakly([](AppDelegate& self) { return self.notifier_->enabled() && self.notifier_->authorized() && self.notifier_->usable(); });
    o.postNotice = weakly([](AppDelegate& self, const std::string& id, const std::string& title, const std::string& body) { self.notifier_->post(id, title, body); });
    o.refreshReader = weakly([](AppDelegate& self) { self.sessionReader_->refresh(); });
    o.refreshDriftSession = s.refreshDriftSession;

    moveActions_->tokenProvider = tokenProvider();
    auto& m = moveActions_->hooks;
    m.live = live;
    m.aiEnabled = weakly([](AppDelegate& self) { return self.account_->aiEnabled(); });
    m.liveFocus = weakly([](AppDelegate& self) { return self.tracker().liveFocus(); });
    m.refreshReaderSoon = s.refreshReaderSoon;
    m.openStream = BrainCoachStream::opener(seams_.streams, seams_.queue, seams_.clock, streamLatency());

    controlRoad_->hooks = {
        .live = live,
        .refreshDriftSession = s.refreshDriftSession,
        .refreshPanel = weakly([](AppDelegate& self) { self.panelModel_.refresh(); }),
    };

    auto& f = finishRoad_->hooks;
    f.live = live;
    f.hasRecentSessions = weakly([](AppDelegate& self) { return !self.sessionReader_->view().recent.empty(); });
    f.firstSession = s.firstSession;
    f.markFirstSessionRan = weakly([](AppDelegate& self) { self.sessionReader_->markFirstSessionRan(); });
    f.trace = [](const std::string& line) { Log::line("workspace", line); };
    f.mainWindowKey = weakly([](AppDelegate& self) {
        return self.window_ && qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive && self.window_->isActiveWindow();
    });
    f.closeTidyUpHint = weakly([](AppDelegate& self) { self.onboarding_.closeTidyUpHint(); });
    f.flushPending = weakly([](AppDelegate& self) { self.flush_->flushPending(); });
    f.userId = s.userId;
    f.refreshCalibration = weakly([](AppDelegate& self) { self.onboarding_.refreshCalibration(true); });
    f.claimCompletionSting = weakly([](AppDelegate& self) { return self.store_->claimSting(SessionStore::StingKind::complete); });
    f.sessionRevealSeen = weakly([](AppDelegate& self) { return self.store_->readFlags().sessionRevealSeen.value_or(false); });
    f.claimMilestone = s.claimMilestone;
    f.reportMilestone = s.reportMilestone;
    f.refreshDailyLoop = weakly([](AppDelegate& self, bool force, bool afterConclude) { self.dailyLoop_.refreshDailyLoop(force, afterConclude); });
    f.refreshProfileAsk = weakly([](AppDelegate& self) { self.onboarding_.refreshProfileAsk(); });
    f.callBrainJSON = weakly([](AppDelegate& self, const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)> reply) {
        self.calls_->callBrainJSON(action, extra, std::move(reply));
    });

    // ---- Slots
    auto& p = panelModel_.actions;
    p.startSession = weakly([](AppDelegate& self, const std::string& commitmentId) {
        self.startRoad_->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {});
    });
    p.extendSession = weakly([](AppDelegate& self, int minutes) { self.overtime_->extendSession(minutes); });
    p.askNextMove = [weak = weak_from_this()](std::function<void(std::optional<std::string>)> completion) {
        auto self = weak.lock();
        if (!self) return completion(std::nullopt);
        self->moveActions_->askNextMove(std::move(completion));
    };

    p.finishSession = weakly([](AppDelegate& self) { self.finishRoad_->finishSession(); });

    auto& c = assistantActions_;
    c.finish = p.finishSession;
    c.finishWith = [weak = weak_from_this()](CoachFinishOutcome outcome, std::function<void(std::optional<std::string>)> completion) {
        auto self = weak.lock();
        if (!self) return completion(std::string(FinishRoad::kEndFailed));
        self->finishRoad_->finishSessionWithOutcome(outcome, std::move(completion));
    };
    c.stopAway = weakly([](AppDelegate& self) {
        self.away_->awayCardClosed();
        self.finishRoad_->finishSession();
    });
    c.openPrepare = weakly([](AppDelegate& self, const std::string& commitmentId) {
        self.showWindow();
        self.startRoad_->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {});
    });
    // Gone, the start is reported as not made.
    c.start = [weak = weak_from_this()](const std::string& commitmentId, const std::optional<std::string>& workspaceId,
                  std::optional<CoachLaunchChoice> choice, std::function<void(StartOutcome)> report) {
        auto self = weak.lock();
        if (!self) return report(StartOutcome{StartOutcome::Failed{StartRoad::kFailed}});
        self->startRoad_->startSessionFromMac(commitmentId, workspaceId, choice, std::move(report));
    };
    c.pauseWith = weakly([](AppDelegate& self, const std::string& reason) { self.overtime_->pauseWithReason(reason); });
    c.resumeAway = weakly([](AppDelegate& self) {
        self.away_->awayCardClosed();
        self.authorControl(SessionControl::resume, false, ZelkorDid::Actor::user);
    });
    // The standing step, finished as the Done button would.
    c.moveDone = weakly([](AppDelegate& self) {
        const auto session = self.liveSession();
        if (!session) return;
        const auto standing = MoveLoop::standing(session->moves, session->rightNow, session->firstAction);
        if (!standing) return;
        self.moveActions_->completeMove(standing->move ? std::optional(standing->move->id) : std::nullopt, standing->text, [](auto) {});
    });
    c.nextMove = weakly([](AppDelegate& self) { self.moveActions_->askNextMove([](auto) {}); });
}
