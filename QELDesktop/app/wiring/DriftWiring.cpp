/*
 * Builds the drift monitor over the shared seams and the services of earlier units, keeps the
 * day's count of caught drifts, and at launch connects the monitor in both directions. Earlier
 * units (account, session roads, commitments) get hooks that refresh it. The monitor gets hooks
 * into the coach card, the session log and the status icon. The coach and the main window get
 * slots to answer a drift. Most closures go through guard_, so after this unit is gone they return
 * their empty value. The count is written to the store after each catch and read back by
 * readCounts.
 */
#include "app/wiring/DriftWiring.h"

#include "account/AccountService.h"
#include "account/DayFeed.h"
#include "account/GatedCalls.h"
#include "account/PresenceBeat.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/wiring/GrowthWiring.h"
#include "app/StandInOnboarding.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/InterventionsWiring.h"
#include "app/wiring/JudgementWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShellHooks.h"
#include "coach/AssistantTurnBody.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "commitments/CoachWrite.h"
#include "commitments/CommitmentService.h"
#include "commitments/Notifier.h"
#include "drift/DriftMonitor.h"
#include "interventions/BlockOverlay.h"
#include "judgement/ForegroundClassifier.h"
#include "judgement/PageJudge.h"
#include "judgement/WordEmbedding.h"
#include "panel/PanelModel.h"
#include "platform/AccessibilityReader.h"
#include "platform/LocalTime.h"
#include "platform/Utf8Text.h"
#include "sensing/ActivityTracker.h"
#include "sensing/FocusContext.h"
#include "sensing/InputClocks.h"
#include "session/ControlRoad.h"
#include "session/FinishRoad.h"
#include "session/MoveActions.h"
#include "session/Overtime.h"
#include "session/SessionClock.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"
#include "store/ZelkorDidLog.h"

namespace {

// The monitor and everything it reads through; the tracker is made when the
// monitor first reads it, and dies after it.
std::shared_ptr<DriftMonitor> makeDriftMonitor(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, DriftWiring::Parts& parts)
{
    auto& sensing = parts.sensing;
    auto& judgement = parts.judgement;
    // With no word embedding in the seams, the monitor's local shadow score uses WordEmbedding's
    // unavailable embedding instead, so there is always an object to read.
    const auto& words = seams.words ? *seams.words : WordEmbedding::unavailableEmbedding();
    // The tracker is passed as a getter rather than a reference, so it is made only when the
    // monitor first asks; the lambdas capture sensing and seams by reference, so those units must
    // outlive the monitor.
    auto monitor = std::make_shared<DriftMonitor>(DriftMonitor::Services{
        .queue = seams.queue,
        .clock = seams.clock,
        .supa = *backend.supa,
        .tracker = [&sensing]() -> ActivityTracker& { return sensing.tracker(); },
        .store = *backend.store,
        .block = *parts.interventions.block,
        .notifier = *parts.commitments.notifier,
        .classifier = *judgement.classifier,
        .pageJudge = *judgement.pageJudge,
        .apps = seams.apps,
        .trust = seams.trust,
        .browsers = *sensing.browsers,
        .input = *sensing.inputClocks,
        .trace = *judgement.trace,
        .flags = flags,
        .focus = sensing.focusContext.get(),
        .windowText = sensing.windowText.get(),
        .pageExcerptNow = [&seams, &sensing](std::int32_t pid, const std::string& bundle) -> std::optional<std::string> {
            // Without an accessibility reader or a focus context the answer is no excerpt, with no
            // wait.
            if (!seams.accessibility || !sensing.focusContext) return std::nullopt;
            // The slot is shared with the queued read, so a late write still lands in memory the
            // closure owns; if the bound passes first, the slot still holds nullopt and that is
            // what is returned.
            auto text = std::make_shared<std::optional<std::string>>();
            // The read runs on the reader's queue; an answer later than the bound is dropped.
            seams.accessibility->runAndWait([focus = sensing.focusContext.get(), text, pid, bundle] { *text = focus->pageExcerpt(pid, bundle); },
                FocusContext::kWaitBound);
            return *text;
        },
        .categoriesOf = seams.categoriesOf,
        .background = *judgement.shadowScoring,
        .shadowScore = ForegroundClassifier::LocalScore::of(words).score,
        .shadowLog = judgement.shadow.get(),
        .ownBundleId = seams.ownBundleId,
        .tabs = sensing.tabs.get(),
        .windows = seams.windowControl,
        .defaults = &seams.defaults,
    });
    // init is called here, after construction, so no caller ever receives a monitor that has not
    // been initialised.
    monitor->init();
    return monitor;
}

} // namespace

// The monitor is built from the parameters, not from seams_, backend_ or parts_, because it is
// declared before them and they are not yet set when it is initialised.
DriftWiring::DriftWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, Parts parts)
    : monitor(makeDriftMonitor(seams, flags, backend, parts)),
      seams_(seams),
      backend_(backend),
      parts_(parts)
{
}

DriftWiring::~DriftWiring() = default;

void DriftWiring::wireTracker()
{
    // The tracker asks the monitor for the live session id through the guard, so once this unit is
    // gone it gets the empty value.
    parts_.sensing.tracker().liveSessionId = guard_([this] { return monitor->liveSessionId(); });
}

void DriftWiring::wireAccount()
{
    // When the account calls resetDriftsToday, the count drops to zero under the day key it
    // passes.
    auto& h = parts_.account.account->hooks;
    h.refreshAlways = guard_([this] { monitor->refreshAlways(); });
    h.resetDriftsToday = guard_([this](const std::string& dayKey) { resetDriftsToday(dayKey); });
    parts_.account.presence->hooks.activeBlockLabel = guard_([this] { return monitor->activeBlockLabel(); });
    parts_.account.dayFeed->hooks.refreshDriftSession = guard_([this] { monitor->refreshSession(); });
}

// A session the controller changed, started, extended or controlled is
// read again by the monitor.
void DriftWiring::wireSessions()
{
    auto& sessions = parts_.sessions;
    // The reader takes the authored state at once and schedules a fresh read; the monitor and the
    // panel refresh only afterwards, so both see the state just applied.
    sessions.sessionController->onAuthored = guard_([this](const std::string& sessionId, const std::string& state) {
        auto& reader = *parts_.sessions.sessionReader;
        reader.applyOptimistic(sessionId, state);
        reader.refreshSoon();
        monitor->refreshSession();
        parts_.panelModel.refresh();
    });
    // The three roads share copies of one guarded closure, so all of them stop together when this
    // unit goes.
    const auto refresh = guard_([this] { monitor->refreshSession(); });
    sessions.startRoad->hooks.refreshDriftSession = refresh;
    sessions.overtime->hooks.refreshDriftSession = refresh;
    sessions.controlRoad->hooks.refreshDriftSession = refresh;
}

void DriftWiring::wireCommitments()
{
    parts_.commitments.commitments->hooks.driftRefreshSession = guard_([this] { monitor->refreshSession(); });
}

// Copies the stored block switch into the monitor at the time of the call; the monitor keeps that
// value until this runs again.
void DriftWiring::applyPrefs() { monitor->enforcementEnabled = backend_.store->blockEnabled(); }

void DriftWiring::readCounts()
{
    // With no stored stats, the count and the day key keep their initial zero and unset values
    // until the first catch.
    if (auto stats = backend_.store->readDriftStats()) {
        driftsDayKey_ = stats->day;
        driftsToday_ = stats->count;
    }
}

void DriftWiring::resetDriftsToday(const std::string& dayKey)
{
    // Setting the key along with the zero means the next catch on that day adds to this count
    // instead of rolling over again.
    driftsToday_ = 0;
    driftsDayKey_ = dayKey;
}

void DriftWiring::wire()
{
    // The providers are set before wireMonitor and the coach hooks. playTap captures the shell
    // directly rather than through the guard, so it works for as long as the shell exists.
    monitor->tokenProvider = backend_.tokenProvider();
    monitor->userIdProvider = guard_([this] { return backend_.gate->userId(); });
    monitor->onStateChange = guard_([this] { parts_.shell.refreshStatusIcon(); });
    monitor->playTap = [&shell = parts_.shell] { shell.playCue("tap"); };
    wireMonitor();
    parts_.coach.driftContext = guard_([this] { return monitor->driftTurnContext(); });
    parts_.coach.driftFacts = guard_([this](AssistantSessionFacts& facts) {
        // An open drift counts together with the finished episodes: for example, 2 episodes plus
        // an open drift gives 3.
        facts.driftsThisSession = static_cast<int>(monitor->episodesThisSession()) + (monitor->openDrift() ? 1 : 0);
        facts.allowedSubjects = monitor->liveAllowList();
    });
    parts_.coach.alwaysAllowed = guard_([this] { return monitor->alwaysListedSubjects(); });
}

void DriftWiring::wireIntent()
{
    monitor->onIntentChange = guard_([this] {
        parts_.sessions.sessionReader->refresh();
        parts_.growth.refresh();
        parts_.shell.applyTrackingScope();
    });
}

// The hooks that reach the coach's card, the status and the day's count
// (the flip clock's unit sets its own two).
void DriftWiring::wireMonitor()
{
    auto& m = *monitor;
    auto& coach = parts_.coach;
    m.onDriftCaught = guard_([this] { noteDriftCaught(); });
    // With no active session the monitor gets no remaining time; otherwise the time is computed
    // from the reader's view at the clock's current time.
    m.sessionRemainingMs = guard_([this]() -> std::optional<double> {
        const auto& live = parts_.sessions.sessionReader->view().active;
        return live ? SessionClock::remainingMs(*live, seams_.clock.now()) : std::nullopt;
    });
    m.onDid = guard_([this](ZelkorDid::Kind kind, const std::string& detail) { parts_.sessions.zelkorDid->note(kind, detail); });
    // A drift counts as shown only when a panel exists and accepts the announcement, and only then
    // is the first-catch hint offered; a false return tells the monitor the card did not take it.
    m.showDrift = guard_([this, &coach](const DriftOffer& offer, const std::string& label, const std::string& carrying) {
        if (!coach.panel || !coach.panel->announceDrift(offer, label, carrying)) return false;
        parts_.onboarding.offerFirstCatchHint();
        return true;
    });
    // The card shows a drift only when the panel exists and is open and the model holds a drift; a
    // missing panel gives false.
    m.showingDrift = guard_([&coach] { return coach.panel && coach.panel->isOpen() && coach.assistant->drift().has_value(); });
    m.driftText = guard_([&coach] {
        if (!coach.panel || !coach.assistant->drift()) return std::string();
        return Utf8Text::trimmed(coach.assistant->state().input);
    });
    m.hideDrift = guard_([&coach] {
        if (!coach.panel || !coach.panel->isOpen() || !coach.assistant->drift()) return;
        // A card that is already on its way out, or waiting on a beat, stays.
        const auto clock = coach.assistant->pendingClock();
        if (coach.assistant->dismissScheduled() || (clock && clock->second != AssistantModel::ClockKind::rest)) return;
        coach.assistant->dismiss();
    });
    // A session whose close-out is shown ends without the "block-done" notice.
    parts_.sessions.finishRoad->hooks.setRecapShownFor = guard_([this](const std::string& id) { monitor->setRecapShownFor(id); });
    // The card counts as in use when it is open, carries no drift, and the model may not rest.
    m.summonedCardInUse = guard_([&coach] {
        return coach.panel && coach.panel->isOpen() && !coach.assistant->drift() && !coach.assistant->mayRest();
    });
}

// The slots through which the coach and the main window answer a drift.
// Each answers at once with its empty value once this unit is gone.
void DriftWiring::fillActions()
{
    // alive is a weak handle taken once. The two move slots check it themselves rather than going
    // through guard_, so they can still call their completion after this unit is gone.
    const auto alive = guard_.alive();
    auto& a = parts_.assistantActions;
    a.driftChoice = guard_([this](DriftChoice::Kind kind) { monitor->answerDrift(kind); });
    // The talk's start and each word on the card share one closure.
    const auto talk = [this](void (DriftMonitor::*operation)()) { return guard_([this, operation] { ((*monitor).*operation)(); }); };
    a.driftTalkBegan = talk(&DriftMonitor::beginDriftHold);
    a.driftActivity = talk(&DriftMonitor::noteDriftActivity);
    a.driftReason = guard_([this](const std::string& reason) { monitor->setDriftReason(reason); });
    a.driftAllow = guard_([this](const std::string& reason) { monitor->allowDriftSubject(reason); });
    // The reason text is ignored. Restricting corrects whatever subject the monitor reports as
    // rejectable, and does nothing when there is none.
    a.driftRestrict = guard_([this](const std::string&) {
        if (auto subject = monitor->rejectable()) monitor->correct(*subject);
    });
    a.alwaysOffer = guard_([this](DriftChoice::Kind kind) { return monitor->alwaysOffer(kind); });

    auto& p = parts_.panelModel.actions;
    p.answerStall = guard_([this](bool yes) { monitor->answerStall(yes); });
    p.correctForeground = guard_([this](const Correctable& subject) { monitor->correct(subject); });
    p.undoCorrection = guard_([this](const Correctable& subject) { monitor->undoCorrection(subject.subject); });
    p.revokeMute = guard_([this](const std::string& subject, const std::optional<std::string>& pageKey) { monitor->revokeMute(subject, pageKey); });
    auto& moves = parts_.sessions.moveActions;
    // Once this unit is gone, the completion still gets the fallback proposal for the given
    // reason, so the caller receives an answer.
    p.stuckMove = [alive, &moves](StuckReason reason, const std::optional<std::string>& note, std::optional<RecoveryStreamSink> sink,
                      std::function<void(RecoveryProposal)> completion) {
        if (alive.expired()) return completion(RecoveryProposal::fallback(reason));
        moves->stuckMove(reason, note, std::move(sink), std::move(completion));
    };
    p.takeMove = [alive, &moves](std::optional<StuckReason> reason, const std::optional<std::string>& suggestion, bool thenPause,
                     PanelActions::ErrorCompletion completion) {
        // Once this unit is gone, the completion receives the connection error text instead of a
        // move.
        if (alive.expired()) return completion(std::string("Couldn\u2019t reach Zelkor. Check your connection and try again."));
        moves->takeMove(reason, suggestion, thenPause, std::move(completion));
    };
}

void DriftWiring::noteDriftCaught()
{
    // The day key comes from the clock at each catch. For example, with day A stored at count 5, a
    // catch on day B resets the count, then counts 1 and writes B with 1.
    const std::string day = LocalTime::dayKey(seams_.clock.now());
    if (day != driftsDayKey_) {
        driftsDayKey_ = day;
        driftsToday_ = 0;
    }
    ++driftsToday_;
    // The whole count is written after every catch, so readCounts restores it on the next launch.
    backend_.store->writeDriftStats(driftsDayKey_, driftsToday_);
}
