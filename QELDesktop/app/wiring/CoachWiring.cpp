/*
 * Builds the coach's turn request and assistant model at construction, then at launch wires the
 * main window's catch-up test, the assistant's action slots, and the shaping requests with their
 * day-dump slots, and last hands the filled table to the model. Every coach turn calls
 * turnContext, which reads the flags, calendar, focus and live session and, under full control,
 * the app facts and named workspaces, all at that moment. Slots reach the other units in one of
 * two ways. Some go through guard_ wrappers. Others go through an alive handle tested before the
 * call, and such a slot, outliving the unit, completes at once with empty answers.
 */
#include "app/wiring/CoachWiring.h"

#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShellHooks.h"
#include "coach/AssistantActions.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "coach/AssistantTurnBody.h"
#include "coach/AssistantTurnRequest.h"
#include "coach/ShapingRequests.h"
#include "coach_panel/AssistantWorkspaces.h"
#include "flip_timer/FlipTimerPlacement.h"
#include "panel/PanelModel.h"
#include "platform/LocalTime.h"
#include "sensing/ActivityTracker.h"
#include "sensing/CalendarReader.h"
#include "session/AwayPauses.h"
#include "session/ControlRoad.h"
#include "session/FinishRoad.h"
#include "session/Overtime.h"
#include "session/SessionClock.h"
#include "session/SessionReader.h"
#include "store/FeatureFlags.h"
#include "store/ZelkorDidLog.h"
#include "workspace/launch/WorkspaceRecipeStore.h"

namespace {

// The count handed to the calendar reader with each turn; every event it returns is copied into
// the context's event list.
constexpr std::size_t kCoachTurnEvents = 8;
// Passed with the named workspaces to AssistantWorkspaces::payload when a turn carries workspaces.
constexpr std::size_t kCoachTurnWorkspaces = 6;

} // namespace

// The model starts with an empty action table; its real slots arrive only in handOverActions. The
// clock label hook holds the commitments unit's locale by reference, so that unit has to outlive
// the model.
CoachWiring::CoachWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, SensingWiring& sensing, SessionWiring& sessions,
    CommitmentsWiring& commitments, PanelModel& panel, AssistantActions& actions, ShellHooks& shell)
    : turn(std::make_shared<AssistantTurnRequest>(*backend.supa, seams.streams, seams.queue, seams.clock, backend.freshToken(),
          backend.streamLatency(),
          AssistantTurnRequest::Hooks{
              .context = [this] { return turnContext(); }, // the request dies with this unit
              .playTap = [&shell] { shell.playCue("tap"); }, // the shell outlives every unit
          })),
      assistant(std::make_unique<AssistantModel>(seams.queue, seams.clock, seams.display, AssistantActions{},
          AssistantModel::Hooks{.clockLabel = [&locale = commitments.locale](std::string_view time) { return Scheduler::clockLabel(time, locale); },
              .playSound = [&shell](const std::string& cue) { shell.playCue(cue); }})),
      seams_(seams),
      flags_(flags),
      backend_(backend),
      sensing_(sensing),
      sessions_(sessions),
      commitments_(commitments),
      panelModel_(panel),
      actions_(actions),
      shell_(shell)
{
}

// Members go in reverse of declaration: guard_ first, so guarded slots stop before panel, shaping,
// assistant and turn are freed in that order.
CoachWiring::~CoachWiring() = default;

void CoachWiring::wireCatchUp()
{
    // The main window shows the catch-up while the open card talks a drift through.
    panelModel_.isCatchUp = guard_([this] { return panel && panel->isOpen() && assistant->drift().has_value(); });
}

void CoachWiring::summon()
{
    // An open card gets summonAgain and nothing else; the void result is returned only to leave
    // early.
    if (panel->isOpen()) return assistant->summonAgain();
    // The card is shown before begin, so the fresh conversation starts in a visible card.
    panel->show();
    assistant->begin();
}

// Read afresh for every turn, so a switch changed since launch counts at
// the next turn. What later units have not hooked in adds nothing.
AssistantTurnContext CoachWiring::turnContext()
{
    // One instant serves every time below, so the boundary distance, remaining time and did-log
    // payload agree.
    const auto now = seams_.clock.now();
    AssistantTurnContext c;
    c.progressiveShaping = flags_.progressiveShaping();
    c.fullControl = flags_.coachFullControl();
    c.workspaceLaunch = flags_.workspaceLaunch();
    c.dayDump = flags_.dayDump();
    // duration_cast cuts the difference to whole seconds, dropping any fraction: a boundary 1800.9
    // seconds away gives 1800.
    if (const auto& boundary = sensing_.nextCalendarBoundary()) c.untilBoundary = std::chrono::duration_cast<Seconds>(*boundary - now);
    for (const auto& event : sensing_.calendarReader->todayEvents(now, kCoachTurnEvents)) c.events.push_back({event.startMs, event.endMs, event.allDay});
    // The tracker is made on first use; a turn does not make it.
    if (sensing_.trackerIfMade()) c.focus = sensing_.trackerIfMade()->liveFocus();
    if (driftContext) c.drift = driftContext();

    // Session facts are built only while the reader's view holds an active session; otherwise
    // sessionLive stays unset.
    const auto& live = sessions_.sessionReader->view().active;
    if (live) {
        AssistantSessionFacts facts;
        facts.state = live->state;
        facts.remainingMs = SessionClock::remainingMs(*live, now);
        facts.committedLengthMs = SessionClock::committedLengthMs(*live);
        facts.pauses = live->pauses;
        // The drift and workspace hooks may amend the facts before they become the body's session
        // entry.
        if (driftFacts) driftFacts(facts);
        if (workspaceFacts) workspaceFacts(facts);
        c.sessionLive = AssistantTurnBody::sessionLive(facts);
    }
    // Only under full control does a turn carry the did-log record and the app's settings.
    if (c.fullControl) {
        c.zelkorDid = sessions_.zelkorDid->record().payload(now, live.has_value(), *SensingWiring::localZone());
        // With no snapshot hooked in yet, a default MacStatus supplies every status-read field.
        const auto status = snapshot ? snapshot() : MacStatus{};
        auto& f = c.appFacts;
        f.detection = status.axTrusted;
        f.trackingPaused = status.paused;
        f.trackOnlyInSessions = status.trackOnlyInSessions;
        f.readWindowText = status.readWindowText;
        f.blocking = status.blockingEnabled;
        f.setup = status.workspaceOn;
        f.notificationsPreference = status.notificationsPreference;
        f.notificationsGranted = status.notificationsAuthorized;
        f.sounds = status.soundEnabled;
        f.flipTimer = FlipTimerPlacements::current(seams_.defaults);
        // Left unset when the login item is unavailable, so the fact stays empty rather than
        // false.
        if (seams_.loginItem.available()) f.openAtLogin = seams_.loginItem.enabled();
        f.hotkey = status.hotkeyEnabled;
        f.gesture = status.summonGesture;
        f.theme = panelModel_.theme();
        f.textSize = panelModel_.textSize();
        f.ambient = panelModel_.ambientEnabled();
        // Counts as connected only with full access; any other authorization reads false.
        f.calendarConnected = seams_.calendar.authorization() == CalendarAuthorization::fullAccess;
        f.appStoreLive = true;
        if (alwaysAllowed) f.alwaysAllowed = alwaysAllowed();
    }
    // Workspaces need both switches and a store folder; a recipe store is opened afresh for each
    // turn.
    if (c.fullControl && c.workspaceLaunch && !seams_.storeFolder.empty()) {
        c.workspaces = AssistantWorkspaces::payload(WorkspaceRecipeStore(seams_.storeFolder, seams_.clock).namedWorkspaces(), kCoachTurnWorkspaces);
    }
    return c;
}

std::optional<CoachFacts> CoachWiring::coachFacts(const std::string& commitmentId) const
{
    // Joins the session view with the panel's commitments; CoachFacts::of decides whether there is
    // anything for that id.
    return CoachFacts::of(commitmentId, sessions_.sessionReader->view(), panelModel_.commitments());
}

AssistantWorkingFacts CoachWiring::workingFacts() const
{
    // The tracker is made on first use; reading the facts does not make it.
    const auto focus = sensing_.trackerIfMade() ? sensing_.trackerIfMade()->liveFocus() : std::nullopt;
    // Formats through the user's locale from minutes since midnight: 14:05 is 845 minutes, split
    // into 14 and 5.
    const auto timeOfDay = [this](WallTime at) {
        const int minutes = LocalTime::minutesFromMidnight(at);
        return commitments_.locale.shortTime(minutes / 60, minutes % 60);
    };
    // The focus is passed as a pointer that is null when the tracker is not made or has no live
    // focus.
    return AssistantWorkingFacts::of(sessions_.sessionReader->view(), focus ? &*focus : nullptr, sensing_.nextCalendarBoundary(), seams_.clock.now(),
        timeOfDay, panelModel_.dump());
}

// The coach's slots over the units before it; the drift unit adds the
// always-allowed list's, the workspaces theirs.
void CoachWiring::fillActions()
{
    auto& a = actions_;
    a.signedIn = guard_([this] { return backend_.signedIn(); });
    a.accountId = guard_([this] { return backend_.gate->userId(); });
    // Control requests are authored as the coach's, with false where landing it passes true.
    a.control = guard_([this](SessionControl control) { sessions_.controlRoad->authorControl(control, false, ZelkorDid::Actor::coach); });
    // Gone, it answers at once with nothing and no sentence.
    a.assistantTurn = [this, alive = guard_.alive()](nlohmann::json turns, std::optional<AssistantStreamSink> sink, AssistantActions::TurnCompletion done) {
        // Answering with two empty values ends the call without touching the turn request, which
        // may already be freed.
        if (alive.expired()) return done(std::nullopt, std::nullopt);
        turn->send(std::move(turns), std::move(sink), std::move(done));
    };
    a.openWindow = guard_([this] { shell_.showWindow(); });
    // The section is switched before the window is shown, and the dump refresh is asked for last.
    a.openDump = guard_([this] {
        panelModel_.setSection(PanelModel::Section::today);
        shell_.showWindow();
        panelModel_.requestDumpRefresh();
    });
    a.liveTitle = guard_([this]() -> std::optional<std::string> {
        const auto& live = sessions_.sessionReader->view().active;
        // An empty outcome counts as no title, the same as no live session.
        if (!live || live->outcome.empty()) return std::nullopt;
        return live->outcome;
    });
    // Unguarded: it captures nothing and always reports speech as available.
    a.liveSpeechAvailable = [] { return true; };
    a.fullControl = guard_([this] { return flags_.coachFullControl(); });
    a.working = guard_([this] { return workingFacts(); });
    a.commitmentFacts = guard_([this](const std::string& id) { return coachFacts(id); });
    // Fire and forget: the server's answer changes nothing here.
    a.reportResults = guard_([this](const std::string& turnId, const nlohmann::json& results) {
        // The results go as one object under turnId and results.
        backend_.calls->callBrainJSON("coach_results", nlohmann::json{{"turnId", turnId}, {"results", results}}, [](std::optional<nlohmann::json>) {});
    });
}

// The main window's shaping and day-dump slots, and the coach's hand-over of
// a dump it changed. The requests live with this unit, so their hooks may
// reach it directly; the slots hold it weakly and, once it is gone, answer
// at once with nothing.
void CoachWiring::wireShaping()
{
    ShapingRequests::Hooks hooks;
    hooks.context = [this] {
        ShapingRequests::Context c;
        // Same boundary distance as a coach turn's, read at the request's own moment.
        if (const auto& boundary = sensing_.nextCalendarBoundary()) c.untilBoundary = std::chrono::duration_cast<Seconds>(*boundary - seams_.clock.now());
        // The tracker is made on first use; a request does not make it.
        if (sensing_.trackerIfMade()) c.focus = sensing_.trackerIfMade()->liveFocus();
        c.progressiveShaping = flags_.progressiveShaping();
        return c;
    };
    // True only with guided first sessions switched on and the reader reporting never.
    hooks.firstSession = [this] { return flags_.guidedFirstSession() && sessions_.sessionReader->firstSession() == FirstSession::Read::never; };
    // Dumps the shaping requests publish are marked unedited; the coach's own hand-over below
    // passes its edited flag through.
    hooks.publishDump = [this](const DayDumpTurn& dump) { panelModel_.publishDump(dump, false); };
    // The panel keeps no commitment rows yet, so there is no reload to start.
    hooks.committed = [this] {
        sessions_.sessionReader->refreshSoon();
        panelModel_.refresh();
    };
    hooks.playTap = [&shell = shell_] { shell.playCue("tap"); };
    // Made here, once its hooks are complete; the slots below reach it through this rather than
    // holding the pointer.
    shaping = std::make_shared<ShapingRequests>(*backend_.supa, seams_.streams, seams_.queue, seams_.clock, backend_.freshToken(),
        backend_.streamLatency(), std::move(hooks));

    auto& a = panelModel_.actions;
    // One alive handle serves all five slots, each testing it before touching shaping.
    const auto alive = guard_.alive();
    a.shapeDump = [this, alive](nlohmann::json turns, bool oneResult, std::optional<AssistantStreamSink> sink, auto done) {
        if (alive.expired()) return done(std::nullopt, std::nullopt);
        shaping->shape(std::move(turns), oneResult, std::move(sink), std::move(done));
    };
    a.dayDumpTurn = [this, alive](const std::string& raw, auto done) {
        if (alive.expired()) return done(std::nullopt, std::nullopt);
        shaping->dayDumpTurn(raw, std::move(done));
    };
    a.dayDumpShape = [this, alive](const std::vector<std::string>& itemIds, auto done) {
        if (alive.expired()) return done(std::nullopt, std::nullopt);
        shaping->dayDumpShape(itemIds, std::move(done));
    };
    a.dayDumpCommit = [this, alive](const std::vector<ShapedProposal>& picks, const std::vector<std::string>& itemIds, auto done) {
        // The commit's completion takes three values; its middle one is answered with an empty
        // default.
        if (alive.expired()) return done(std::nullopt, {}, std::nullopt);
        shaping->dayDumpCommit(picks, itemIds, std::move(done));
    };
    a.dayDumpFetch = [this, alive](auto done) {
        if (alive.expired()) return done(std::nullopt);
        shaping->dayDumpFetch(std::move(done));
    };
    actions_.publishDump = guard_([this](const DayDumpTurn& dump, bool edited) { panelModel_.publishDump(dump, edited); });
}

void CoachWiring::handOverActions()
{
    // Until this call the model holds the empty table it was built with.
    assistant->setActions(actions_);
    // Extra minutes go straight to the overtime unit.
    assistant->onExtend = guard_([this](int minutes) { sessions_.overtime->extendSession(minutes); });
    // Landing it ends the session the way the user's own end does: after
    // the confirmation.
    assistant->onLandIt = guard_([this] { sessions_.controlRoad->authorControl(SessionControl::end, true, ZelkorDid::Actor::user); });
    // A confirmed still-there goes to the away pauses.
    assistant->onStillThereConfirmed = guard_([this] { sessions_.away->stillThereConfirmed(); });
}
