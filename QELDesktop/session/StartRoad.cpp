/*
 * Runs a session start from the request to the steps after it. startSessionFromMac sets the
 * starting mark and, when either workspace flag is on and a resolver is hooked, waits for the
 * preflight. decide then chooses between starting at once, handing the choice to the coach and
 * opening the start sheet. beginSession asks the controller to create the session, and started
 * runs the follow-up hooks. The mark is cleared on failure or when the coach is asked, and stays
 * set while the sheet is open.
 */
#include "session/StartRoad.h"

#include "platform/HookCall.h"
#include "platform/LocalTime.h"
#include "session/SessionController.h"
#include "store/FeatureFlags.h"

using HookCall::call;

StartRoad::StartRoad(std::shared_ptr<SessionController> controller, const FeatureFlags& flags, MainQueue& queue, const Clock& clock)
    : controller_(std::move(controller)), flags_(flags), queue_(queue), clock_(clock)
{
}

void StartRoad::startSessionFromMac(const std::string& commitmentId, const std::optional<std::string>& workspaceId,
    std::optional<CoachLaunchChoice> coachChoice, Report report)
{
    // One start at a time, whoever asks.
    if (hooks.startingCommitmentId && hooks.startingCommitmentId()) return;
    // The mark is set before any asynchronous work, so a second request that arrives while the
    // preflight or the controller is pending returns at the guard above.
    call(hooks.setStartingCommitmentId, std::optional<std::string>(commitmentId));
    if ((flags_.workspaceLaunch() || flags_.unifiedPrepare()) && hooks.resolvePreflight) {
        // The report moves into the callback, so this call returns without reporting; the outcome
        // comes only after the preflight answers.
        hooks.resolvePreflight(commitmentId, workspaceId, clock_.now(),
            [weak = weak_from_this(), commitmentId, coachChoice, report = std::move(report)](std::optional<StartPreflight> preflight) {
                if (auto self = weak.lock()) self->decide(commitmentId, coachChoice, std::move(preflight), report);
            });
        return;
    }
    // Without the workspace flags or a resolver, the session starts at once with no mode,
    // preflight or draft.
    beginSession(commitmentId, std::nullopt, std::nullopt, std::nullopt, std::move(report));
}

void StartRoad::decide(const std::string& commitmentId, std::optional<CoachLaunchChoice> coachChoice, std::optional<StartPreflight> preflight,
    Report report)
{
    // A missing preflight starts a plain session rather than blocking the start.
    if (!preflight) return beginSession(commitmentId, std::nullopt, std::nullopt, std::nullopt, std::move(report));
    const bool unified = flags_.unifiedPrepare();
    // Under unified prepare the preflight's own verdict counts. Otherwise the start is worth
    // preparing only if something can open: census ready 0 and browser 2 gives 2 > 0, so it is
    // worth it.
    const bool worth = unified ? preflight->worthPreparing : preflight->canOpenSomething();
    if (!worth) return beginSession(commitmentId, std::nullopt, std::nullopt, std::nullopt, std::move(report));
    // Without unified prepare the finish line is not required, so a known mode is enough to go
    // ahead.
    const bool settled = !unified || preflight->finishLineSet();
    if (coachChoice && settled) {
        // A focus choice maps to focus mode. Any other choice keeps the preflight but passes no
        // mode, so started registers the workspace as planned instead of preparing it.
        const auto mode = *coachChoice == CoachLaunchChoice::focus ? std::optional(WorkspaceMode::focus) : std::nullopt;
        return beginSession(commitmentId, mode, std::move(preflight), std::nullopt, std::move(report));
    }
    if (preflight->preferredMode && settled) {
        const auto mode = preflight->preferredMode;
        return beginSession(commitmentId, mode, std::move(preflight), std::nullopt, std::move(report));
    }
    // The coach path needs a caller that takes the report, a set finish line and something to
    // open, and it clears the mark because the coach now holds the next step. The count passed is
    // the resources that cannot open as they stand: needsChoice 1, unavailable 0 and
    // needsDestination 2 gives 3.
    if (report && preflight->finishLineSet() && preflight->canOpenSomething()) {
        call(hooks.setStartingCommitmentId, std::optional<std::string>());
        const auto& census = preflight->census;
        report(StartOutcome{StartOutcome::Decide{CoachPrepare{
            commitmentId, preflight->launchableNames, census.needsChoice + census.unavailable + census.needsDestination}}});
        return;
    }
    // The sheet takes the start over; the starting mark stays until it
    // starts or cancels.
    call(hooks.openStartSheet, *preflight);
    // Window tells the caller that the start moved to the sheet, not that a session began.
    if (report) report(StartOutcome{StartOutcome::Window{}});
}

void StartRoad::beginSession(const std::string& commitmentId, std::optional<WorkspaceMode> mode, std::optional<StartPreflight> preflight,
    std::optional<SessionPreparationDraft> draft, Report report)
{
    // Guided only when the flag is on and the first-session record reads never. It is read here,
    // before the controller starts, and carried through the answer.
    const bool guided = flags_.guidedFirstSession() && hooks.firstSession && hooks.firstSession() == FirstSession::Read::never;
    controller_->start(commitmentId, std::move(draft), true,
        [weak = weak_from_this(), commitmentId, mode, preflight = std::move(preflight), guided, report = std::move(report)](
            std::optional<std::string> sessionId) {
            auto self = weak.lock();
            if (!self) return;
            // A missing id means no session was created. Clearing the mark lets another start run,
            // and the report carries the fixed failure sentence.
            if (!sessionId) {
                call(self->hooks.setStartingCommitmentId, std::optional<std::string>());
                if (report) report(StartOutcome{StartOutcome::Failed{kFailed}});
                return;
            }
            self->started(commitmentId, *sessionId, mode, preflight, guided, report);
        });
}

// Each step stands on its own: none of them can fail the start.
void StartRoad::started(const std::string& commitmentId, const std::string& sessionId, std::optional<WorkspaceMode> mode,
    const std::optional<StartPreflight>& preflight, bool guided, const Report& report)
{
    // Started is reported before any follow-up hook runs.
    if (report) report(StartOutcome{StartOutcome::Started{}});
    call(hooks.withdrawPickup, commitmentId);
    // Bookkeeping and the milestone need a user id. The milestone is reported only when
    // claimMilestone returns true.
    if (const auto userId = hooks.userId ? hooks.userId() : std::nullopt) {
        if (flags_.guidedFirstSession()) guidedBookkeeping();
        if (hooks.claimMilestone && hooks.claimMilestone(*userId, kFirstStartMilestone)) call(hooks.reportMilestone, std::string(kFirstStartMilestone));
    }
    call(hooks.playCue, std::string("coin"));
    call(hooks.refreshReaderSoon);
    call(hooks.refreshDriftSession);
    call(hooks.showToday);
    // The tidy-up offer comes here only when there is nothing to prepare. With both a preflight
    // and a mode it waits for prepare's answer instead, so a start offers it at most once.
    if ((!preflight || !mode) && guided) offerTidyUp(sessionId, false);
    if (!preflight) return;
    call(hooks.removeFromWorkspace, commitmentId, *preflight);
    // Without a mode the workspace is only registered as planned, not opened, and rememberStart is
    // skipped.
    if (!mode) {
        call(hooks.registerPlanned, *preflight, sessionId);
        return;
    }
    if (hooks.prepare) {
        hooks.prepare(*preflight, sessionId, *mode, [weak = weak_from_this(), sessionId, guided](bool tidied) {
            auto self = weak.lock();
            if (!self) return;
            // The settled time is read from the clock when prepare answers, not when it was
            // called.
            call(self->hooks.workspaceSettled, self->clock_.now());
            if (guided) self->offerTidyUp(sessionId, tidied);
        });
    }
    // rememberStart runs right after prepare is called, without waiting for its answer.
    call(hooks.rememberStart, *preflight);
}

// A reminder to come back for the first session that falls later today is
// moot now that it has started.
void StartRoad::guidedBookkeeping()
{
    const auto userId = hooks.userId ? hooks.userId() : std::nullopt;
    if (!userId || !hooks.nextAsk) return;
    const auto nextAsk = hooks.nextAsk(*userId);
    const WallTime now = clock_.now();
    // The reminder is dropped only while it is still ahead and falls on today's local day. With
    // now at 10:00, a reminder at 18:00 today is dropped; one at 09:00 today or one tomorrow is
    // kept.
    if (nextAsk && *nextAsk > now && LocalTime::dayKey(*nextAsk) == LocalTime::dayKey(now)) call(hooks.dropNextAsk, *userId);
}

void StartRoad::offerTidyUp(const std::string& sessionId, bool workspacePrepared)
{
    // The hint fires 1.5 seconds later and only if the road still exists; the session id and the
    // prepared flag are captured by value.
    tidyUpOffer_ = queue_.after(kTidyUpDelay, [weak = weak_from_this(), sessionId, workspacePrepared] {
        if (auto self = weak.lock()) call(self->hooks.offerTidyUpHint, sessionId, workspacePrepared);
    });
}
