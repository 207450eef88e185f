/*
 * Gives each session component (start road, away pauses, overtime, move actions, control road and
 * finish road) the hooks it needs into the delegate's session reader, store, notifier, onboarding,
 * panel model and backend calls, then fills the panel's and the coach's action tables with slots
 * that call into those components. Several hooks are built once and shared: one live-session
 * reader feeds every road, and the start road's refresh, user id and milestone hooks are reused by
 * overtime, move actions and the finish road. wireSessionRoads dereferences every component, so
 * they must all exist before it runs.
 */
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

std::optional<SessionView::Active> AppDelegate::liveSession() const { return sessionWiring_.sessionReader->view().active; }

void AppDelegate::wireSessionRoads()
{
    // One reader shared by every road; each call reads the session reader's current view afresh
    // instead of a copy taken here.
    auto live = weakly([](AppDelegate& self) { return self.liveSession(); });

    auto& s = sessionWiring_.startRoad->hooks;
    s.startingCommitmentId = weakly([](AppDelegate& self) { return self.panelModel_.startingCommitmentId(); });
    s.setStartingCommitmentId = weakly([](AppDelegate& self, std::optional<std::string> id) { self.panelModel_.setStartingCommitmentId(std::move(id)); });
    s.firstSession = weakly([](AppDelegate& self) { return self.sessionWiring_.sessionReader->firstSession(); });
    s.userId = weakly([](AppDelegate& self) { return self.backendWiring_.gate->userId(); });
    // Prefs are read from the store on each call; no per-user map, or no entry for this user,
    // means there is no next ask.
    s.nextAsk = weakly([](AppDelegate& self, const std::string& userId) -> std::optional<WallTime> {
        const auto prefs = self.backendWiring_.store->readPrefs();
        if (!prefs.guidedByUser) return std::nullopt;
        const auto it = prefs.guidedByUser->find(userId);
        return it == prefs.guidedByUser->end() ? std::nullopt : it->second.nextAsk;
    });
    // The pending notice with id zelkor.next is cancelled before the stored time is cleared, so
    // the reminder and the stored ask go together.
    s.dropNextAsk = weakly([](AppDelegate& self, const std::string& userId) {
        self.commitmentsWiring_.notifier->cancel({"zelkor.next"});
        self.backendWiring_.store->setNextAsk(userId, std::nullopt);
    });
    s.claimMilestone = weakly([](AppDelegate& self, const std::string& userId, const std::string& name) { return self.backendWiring_.store->claimMilestone(userId, name); });
    s.reportMilestone = weakly([](AppDelegate& self, const std::string& name) { self.accountWiring_.flush->reportMilestone(name); });
    s.refreshReaderSoon = weakly([](AppDelegate& self) { self.sessionWiring_.sessionReader->refreshSoon(); });
    s.refreshDriftSession = weakly([](AppDelegate& self) { self.driftMonitor_->refreshSession(); });
    s.showToday = weakly([](AppDelegate& self) {
        self.panelModel_.setSection(PanelModel::Section::today);
        self.panelModel_.refresh();
    });

    auto& a = sessionWiring_.away->hooks;
    a.live = live;
    a.noteCounterHealth = weakly([](AppDelegate& self) {
        // The health component may be absent, and then nothing is noted.
        if (self.sensingWiring_.health) self.sensingWiring_.health->noteCounterHealth();
    });
    a.secondsSinceAnyInput = weakly([](AppDelegate& self) { return self.sensingWiring_.inputClocks->secondsSinceAnyInput(); });
    a.markOverAsked = weakly([](AppDelegate& self, const std::string& sessionId) { self.sessionWiring_.overtime->markAsked(sessionId); });

    sessionWiring_.overtime->tokenProvider = tokenProvider();
    auto& o = sessionWiring_.overtime->hooks;
    o.live = live;
    // Asks Qt directly instead of going through the delegate, and answers false while no
    // QGuiApplication exists.
    o.applicationActive = [] { return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive; };
    // Notices count as deliverable only when the notifier is enabled, authorised and usable, all
    // three together.
    o.noticesDeliverable = weakly([](AppDelegate& self) { return self.commitmentsWiring_.notifier->enabled() && self.commitmentsWiring_.notifier->authorized() && self.commitmentsWiring_.notifier->usable(); });
    o.postNotice = weakly([](AppDelegate& self, const std::string& id, const std::string& title, const std::string& body) { self.commitmentsWiring_.notifier->post(id, title, body); });
    o.refreshReader = weakly([](AppDelegate& self) { self.sessionWiring_.sessionReader->refresh(); });
    // Overtime reuses the start road's closure instead of building its own.
    o.refreshDriftSession = s.refreshDriftSession;

    // Move actions get a token provider of their own, set before their hooks.
    sessionWiring_.moveActions->tokenProvider = tokenProvider();
    auto& m = sessionWiring_.moveActions->hooks;
    m.live = live;
    m.aiEnabled = weakly([](AppDelegate& self) { return self.accountWiring_.account->aiEnabled(); });
    m.liveFocus = weakly([](AppDelegate& self) { return self.tracker().liveFocus(); });
    m.refreshReaderSoon = s.refreshReaderSoon;
    m.openStream = BrainCoachStream::opener(seams_.streams, seams_.queue, seams_.clock, streamLatency());

    // Assigning the whole hooks struct this way leaves any control-road hook not named here
    // value-initialised.
    sessionWiring_.controlRoad->hooks = {
        .live = live,
        .refreshDriftSession = s.refreshDriftSession,
        .refreshPanel = weakly([](AppDelegate& self) { self.panelModel_.refresh(); }),
    };

    auto& f = sessionWiring_.finishRoad->hooks;
    f.live = live;
    f.hasRecentSessions = weakly([](AppDelegate& self) { return !self.sessionWiring_.sessionReader->view().recent.empty(); });
    f.firstSession = s.firstSession;
    f.markFirstSessionRan = weakly([](AppDelegate& self) { self.sessionWiring_.sessionReader->markFirstSessionRan(); });
    f.trace = [](const std::string& line) { Log::line("workspace", line); };
    f.mainWindowKey = weakly([](AppDelegate& self) {
        // The main window counts as key only when it exists, a QGuiApplication is running, the app
        // is the active application and this window is the active one.
        return self.window_ && qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive && self.window_->isActiveWindow();
    });
    f.closeTidyUpHint = weakly([](AppDelegate& self) { self.onboarding_.closeTidyUpHint(); });
    f.flushPending = weakly([](AppDelegate& self) { self.accountWiring_.flush->flushPending(); });
    f.userId = s.userId;
    f.refreshCalibration = weakly([](AppDelegate& self) { self.onboarding_.refreshCalibration(true); });
    f.claimCompletionSting = weakly([](AppDelegate& self) { return self.backendWiring_.store->claimSting(SessionStore::StingKind::complete); });
    // A flag that was never written reads as not seen.
    f.sessionRevealSeen = weakly([](AppDelegate& self) { return self.backendWiring_.store->readFlags().sessionRevealSeen.value_or(false); });
    f.claimMilestone = s.claimMilestone;
    f.reportMilestone = s.reportMilestone;
    f.refreshDailyLoop = weakly([](AppDelegate& self, bool force, bool afterConclude) { self.commitmentsWiring_.dailyLoop.refreshDailyLoop(force, afterConclude); });
    f.refreshProfileAsk = weakly([](AppDelegate& self) { self.onboarding_.refreshProfileAsk(); });
    f.callBrainJSON = weakly([](AppDelegate& self, const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)> reply) {
        self.backendWiring_.calls->callBrainJSON(action, extra, std::move(reply));
    });

    // ---- Slots
    auto& p = panelModel_.actions;
    // Starts with no workspace and no launch choice, and hands the start road an empty report
    // callback.
    p.startSession = weakly([](AppDelegate& self, const std::string& commitmentId) {
        self.sessionWiring_.startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {});
    });
    p.extendSession = weakly([](AppDelegate& self, int minutes) { self.sessionWiring_.overtime->extendSession(minutes); });
    p.askNextMove = [weak = weak_from_this()](std::function<void(std::optional<std::string>)> completion) {
        auto self = weak.lock();
        // Once the delegate is gone the caller still gets its completion, with no move.
        if (!self) return completion(std::nullopt);
        self->sessionWiring_.moveActions->askNextMove(std::move(completion));
    };

    p.finishSession = weakly([](AppDelegate& self) { self.sessionWiring_.finishRoad->finishSession(); });

    auto& c = assistantActions_;
    // The coach's finish is the very same closure as the panel's finish.
    c.finish = p.finishSession;
    c.finishWith = [weak = weak_from_this()](CoachFinishOutcome outcome, std::function<void(std::optional<std::string>)> completion) {
        auto self = weak.lock();
        // Once the delegate is gone, the coach hears the finish road's end-failed message instead
        // of silence.
        if (!self) return completion(std::string(FinishRoad::kEndFailed));
        self->sessionWiring_.finishRoad->finishSessionWithOutcome(outcome, std::move(completion));
    };
    c.stopAway = weakly([](AppDelegate& self) {
        // The away card is closed first, then the session is finished as usual.
        self.sessionWiring_.away->awayCardClosed();
        self.sessionWiring_.finishRoad->finishSession();
    });
    c.openPrepare = weakly([](AppDelegate& self, const std::string& commitmentId) {
        self.showWindow();
        self.sessionWiring_.startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {});
    });
    // Gone, the start is reported as not made.
    c.start = [weak = weak_from_this()](const std::string& commitmentId, const std::optional<std::string>& workspaceId,
                  std::optional<CoachLaunchChoice> choice, std::function<void(StartOutcome)> report) {
        auto self = weak.lock();
        if (!self) return report(StartOutcome{StartOutcome::Failed{StartRoad::kFailed}});
        self->sessionWiring_.startRoad->startSessionFromMac(commitmentId, workspaceId, choice, std::move(report));
    };
    c.pauseWith = weakly([](AppDelegate& self, const std::string& reason) { self.sessionWiring_.overtime->pauseWithReason(reason); });
    c.resumeAway = weakly([](AppDelegate& self) {
        self.sessionWiring_.away->awayCardClosed();
        // The resume is recorded with the user as its actor.
        self.authorControl(SessionControl::resume, false, ZelkorDid::Actor::user);
    });
    // The standing step, finished as the Done button would.
    c.moveDone = weakly([](AppDelegate& self) {
        const auto session = self.liveSession();
        // No live session, or no standing step among its moves, leaves nothing to finish.
        if (!session) return;
        const auto standing = MoveLoop::standing(session->moves, session->rightNow, session->firstAction);
        if (!standing) return;
        // A standing step with no move record is completed by its text alone, with a nullopt id;
        // the result of the completion is ignored.
        self.sessionWiring_.moveActions->completeMove(standing->move ? std::optional(standing->move->id) : std::nullopt, standing->text, [](auto) {});
    });
    // The answer to the ask is discarded here.
    c.nextMove = weakly([](AppDelegate& self) { self.sessionWiring_.moveActions->askNextMove([](auto) {}); });
}
