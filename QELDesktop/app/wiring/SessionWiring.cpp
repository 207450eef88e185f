/*
 * Builds the session stack: one SessionReader and one SessionController, shared by the start,
 * away, overtime, move, control and finish roads, most of which also record into one ZelkorDidLog.
 * wireAccount connects the account service and the day feed. wire sets the token providers and the
 * controller's callbacks, then wires the roads and fills the panel's and coach's slots. live()
 * reads the reader's current view, so every hook that uses it sees the active session at the
 * moment it is asked. Several hook functions are built once on the start road and reused by the
 * move and finish roads.
 */
#include "app/wiring/SessionWiring.h"

#include "account/AccountService.h"
#include "account/DayFeed.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "app/AppSeams.h"
#include "app/StandInOnboarding.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/ShellHooks.h"
#include "coach/AssistantActions.h"
#include "coach/BrainCoachStream.h"
#include "panel/PanelModel.h"
#include "platform/Log.h"
#include "records/MoveLoop.h"
#include "sensing/ActivityHealth.h"
#include "sensing/ActivityTracker.h"
#include "sensing/InputClocks.h"
#include "store/SessionStore.h"

#include <QGuiApplication>
#include "session/AwayPauses.h"
#include "session/ControlRoad.h"
#include "session/FinishRoad.h"
#include "session/MoveActions.h"
#include "session/Overtime.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/FeatureFlags.h"
#include "store/ZelkorDidLog.h"

// Every road is given the same controller, so a state change authored by one road is seen by the
// others through that controller.
SessionWiring::SessionWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend)
    : sessionReader(std::make_shared<SessionReader>(backend.supa, seams.queue, seams.clock)),
      sessionController(std::make_shared<SessionController>(backend.supa, seams.queue, seams.clock)),
      zelkorDid(std::make_unique<ZelkorDidLog>(backend.store, seams.clock)),
      startRoad(std::make_shared<StartRoad>(sessionController, flags, seams.queue, seams.clock)),
      away(std::make_shared<AwayPauses>(sessionController, *zelkorDid, seams.clock)),
      overtime(std::make_shared<Overtime>(backend.supa, sessionController, *zelkorDid, seams.queue, seams.clock)),
      moveActions(std::make_shared<MoveActions>(backend.supa, sessionController, *zelkorDid, seams.queue, seams.clock)),
      controlRoad(std::make_shared<ControlRoad>(sessionController, *zelkorDid, seams.alerts, seams.clock)),
      finishRoad(std::make_shared<FinishRoad>(sessionController, seams.screens, seams.queue, seams.clock)),
      seams_(seams),
      backend_(backend)
{
}

SessionWiring::~SessionWiring() = default;

// Returns a copy of the view's active session, empty when the view has none.
std::optional<SessionView::Active> SessionWiring::live() const { return sessionReader->view().active; }

void SessionWiring::wireAccount(AccountWiring& account)
{
    account.account->hooks.clearZelkorDid = guard_([this] { zelkorDid->clear(); });
    auto& f = account.dayFeed->hooks;
    f.refreshSessionReader = guard_([this] { sessionReader->refresh(); });
    f.authorControlStuck = guard_([this] { controlRoad->authorControl(SessionControl::stuck, true, ZelkorDid::Actor::user); });
    // A start from the day feed carries no workspace, no launch choice and an empty report
    // callback.
    f.startSessionFromMac = guard_([this](const std::string& commitmentId) { startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {}); });
}

void SessionWiring::wire(Links links)
{
    auto& panel = links.panelModel;
    // Each unit gets its token provider from the backend before any request is made through it.
    sessionReader->tokenProvider = backend_.tokenProvider();
    sessionController->tokenProvider = backend_.tokenProvider();
    // The reader shows the new state before the server answers, and a failure reverts it. Example:
    // authoring "paused" on s1 shows s1 paused at once; if that fails, s1 returns to its read
    // state and the panel refreshes again.
    sessionController->onWillAuthor = guard_([this, &panel](const std::string& sessionId, const std::string& state) {
        sessionReader->applyOptimistic(sessionId, state);
        panel.refresh();
    });
    sessionController->onFailed = guard_([this, &panel](const std::string& sessionId) {
        sessionReader->revertOptimistic(sessionId);
        panel.refresh();
    });
    sessionController->onError = guard_([this](const std::string& sentence) { controlRoad->presentControlError(sentence); });
    // The retry and decline callbacks are passed through unchanged to the control road's offer.
    sessionController->onSessionAlreadyLive = guard_([this](const std::string& sessionId, std::function<void()> retry, std::function<void()> decline) {
        controlRoad->offerToEndBlockingSession(sessionId, std::move(retry), std::move(decline));
    });
    wireRoads(links);
    fillActions(links);
}

// The roads' own hooks: starting, away pauses, overtime and extending, the
// steps, control and finishing.
void SessionWiring::wireRoads(Links& links)
{
    auto& panel = links.panelModel;
    auto& backend = backend_;
    auto& account = links.account;
    auto& sensing = links.sensing;
    auto& onboarding = links.onboarding;
    // One guarded reader of the live session, shared by the away, overtime, move, control and
    // finish hooks.
    auto live = guard_([this] { return this->live(); });

    auto& s = startRoad->hooks;
    // Not guarded, and it holds the shell by reference, so the shell must outlive the start road;
    // the finish road reuses this same callback.
    s.playCue = [&shell = links.shell](const std::string& cue) { shell.playCue(cue); };
    s.startingCommitmentId = guard_([&panel] { return panel.startingCommitmentId(); });
    s.setStartingCommitmentId = guard_([&panel](std::optional<std::string> id) { panel.setStartingCommitmentId(std::move(id)); });
    s.firstSession = guard_([this] { return sessionReader->firstSession(); });
    s.userId = guard_([&backend] { return backend.gate->userId(); });
    // No guided map, or no entry for this user, gives no next ask; otherwise the entry's nextAsk
    // is returned.
    s.nextAsk = guard_([&backend](const std::string& userId) -> std::optional<WallTime> {
        const auto prefs = backend.store->readPrefs();
        if (!prefs.guidedByUser) return std::nullopt;
        const auto it = prefs.guidedByUser->find(userId);
        return it == prefs.guidedByUser->end() ? std::nullopt : it->second.nextAsk;
    });
    s.claimMilestone = guard_([&backend](const std::string& userId, const std::string& name) { return backend.store->claimMilestone(userId, name); });
    s.reportMilestone = guard_([&account](const std::string& name) { account.flush->reportMilestone(name); });
    s.refreshReaderSoon = guard_([this] { sessionReader->refreshSoon(); });
    s.showToday = guard_([&panel] {
        panel.setSection(PanelModel::Section::today);
        panel.refresh();
    });

    auto& a = away->hooks;
    a.live = live;
    a.noteCounterHealth = guard_([&sensing] {
        if (sensing.health) sensing.health->noteCounterHealth();
    });
    // Passes the duration itself, where the presence beat receives a count.
    a.secondsSinceAnyInput = guard_([&sensing] { return sensing.inputClocks->secondsSinceAnyInput(); });
    a.markOverAsked = guard_([this](const std::string& sessionId) { overtime->markAsked(sessionId); });

    overtime->tokenProvider = backend_.tokenProvider();
    auto& o = overtime->hooks;
    o.live = live;
    // Reads no member, so it is not guarded; it answers false when no application object exists.
    o.applicationActive = [] { return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive; };
    o.refreshReader = guard_([this] { sessionReader->refresh(); });

    moveActions->tokenProvider = backend_.tokenProvider();
    auto& m = moveActions->hooks;
    m.live = live;
    m.aiEnabled = guard_([&account] { return account.account->aiEnabled(); });
    // Calling tracker() here makes the tracker if it has not been made yet.
    m.liveFocus = guard_([&sensing] { return sensing.tracker().liveFocus(); });
    m.refreshReaderSoon = s.refreshReaderSoon;
    m.openStream = BrainCoachStream::opener(seams_.streams, seams_.queue, seams_.clock, backend_.streamLatency());

    controlRoad->hooks = {
        .live = live,
        .refreshDriftSession = nullptr, // the drift unit's
        .refreshPanel = guard_([&panel] { panel.refresh(); }),
    };

    auto& f = finishRoad->hooks;
    f.playCue = s.playCue;
    f.live = live;
    // True when the reader's recent list has at least one session.
    f.hasRecentSessions = guard_([this] { return !sessionReader->view().recent.empty(); });
    f.firstSession = s.firstSession;
    f.markFirstSessionRan = guard_([this] { sessionReader->markFirstSessionRan(); });
    f.trace = [](const std::string& line) { Log::line("workspace", line); };
    f.closeTidyUpHint = guard_([&onboarding] { onboarding.closeTidyUpHint(); });
    f.flushPending = guard_([&account] { account.flush->flushPending(); });
    f.userId = s.userId;
    f.refreshCalibration = guard_([&onboarding] { onboarding.refreshCalibration(true); });
    f.claimCompletionSting = guard_([&backend] { return backend.store->claimSting(SessionStore::StingKind::complete); });
    // An unset flag counts as not seen.
    f.sessionRevealSeen = guard_([&backend] { return backend.store->readFlags().sessionRevealSeen.value_or(false); });
    f.claimMilestone = s.claimMilestone;
    f.reportMilestone = s.reportMilestone;
    f.refreshProfileAsk = guard_([&onboarding] { onboarding.refreshProfileAsk(); });
    f.callBrainJSON = guard_([&backend](const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)> reply) {
        backend.calls->callBrainJSON(action, extra, std::move(reply));
    });
}

// The session's slots of the main window and the coach. Each answers at
// once with its failure once this unit is gone.
void SessionWiring::fillActions(Links& links)
{
    // Slots that take a completion check the token themselves and answer with a failure value once
    // it has expired; the other slots are guarded.
    const auto alive = guard_.alive();
    auto& p = links.panelModel.actions;
    p.startSession = guard_([this](const std::string& commitmentId) { startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {}); });
    p.extendSession = guard_([this](int minutes) { overtime->extendSession(minutes); });
    p.askNextMove = [this, alive](std::function<void(std::optional<std::string>)> completion) {
        if (alive.expired()) return completion(std::nullopt);
        moveActions->askNextMove(std::move(completion));
    };
    p.completeMove = [this, alive](const std::optional<std::string>& moveId, const std::string& text, std::function<void(std::optional<std::string>)> completion) {
        if (alive.expired()) return completion(std::nullopt);
        moveActions->completeMove(moveId, text, std::move(completion));
    };
    p.finishSession = guard_([this] { finishRoad->finishSession(); });

    auto& c = links.assistantActions;
    c.finish = p.finishSession;
    c.finishWith = [this, alive](CoachFinishOutcome outcome, std::function<void(std::optional<std::string>)> completion) {
        // Once the unit is gone, the completion receives the finish road's end-failed text.
        if (alive.expired()) return completion(std::string(FinishRoad::kEndFailed));
        finishRoad->finishSessionWithOutcome(outcome, std::move(completion));
    };
    // The away card is closed before the session is finished.
    c.stopAway = guard_([this] {
        away->awayCardClosed();
        finishRoad->finishSession();
    });
    c.openPrepare = guard_([this, &shell = links.shell](const std::string& commitmentId) {
        shell.showWindow();
        startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {});
    });
    // Gone, the start is reported as not made.
    c.start = [this, alive](const std::string& commitmentId, const std::optional<std::string>& workspaceId, std::optional<CoachLaunchChoice> choice,
                  std::function<void(StartOutcome)> report) {
        if (alive.expired()) return report(StartOutcome{StartOutcome::Failed{StartRoad::kFailed}});
        startRoad->startSessionFromMac(commitmentId, workspaceId, choice, std::move(report));
    };
    c.pauseWith = guard_([this](const std::string& reason) { overtime->pauseWithReason(reason); });
    // The away card is closed before a resume is authored as the user.
    c.resumeAway = guard_([this] {
        away->awayCardClosed();
        controlRoad->authorControl(SessionControl::resume, false, ZelkorDid::Actor::user);
    });
    // The standing step, finished as the Done button would.
    c.moveDone = guard_([this] {
        const auto session = live();
        if (!session) return;
        // Nothing happens without a live session or without a standing step.
        const auto standing = MoveLoop::standing(session->moves, session->rightNow, session->firstAction);
        if (!standing) return;
        // A standing step without a move record is completed with no id; the result is ignored.
        moveActions->completeMove(standing->move ? std::optional(standing->move->id) : std::nullopt, standing->text, [](auto) {});
    });
    // The next move is asked for and its answer is ignored.
    c.nextMove = guard_([this] { moveActions->askNextMove([](auto) {}); });
}
