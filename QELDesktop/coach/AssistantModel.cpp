/*
 * Holds the floating coach card's state and the methods that change it: opening and closing the
 * card, the dismiss clock, the uninvited cards (guided note, past plan, still there, away,
 * workspace question), parked proposals and the coach transcript. Each public entry point edits
 * `state_` and then calls `changed()`, except `open`, which leaves that to the announce method
 * that sets its beat afterwards. The dismiss clock runs through `arm`, `mayFire` and `watchHeld`,
 * all keyed on `pendingClock_`, so a held card is polled and closes only once nothing waits on the
 * user. `park` snapshots proposals into `parked_` before another card replaces them, and `begin`
 * brings them back only for the same account on the same local day.
 */
#include "coach/AssistantModel.h"

#include "kit/Copy.h"
#include "kit/Tone.h"
#include "platform/LocalTime.h"
#include "platform/Utf8Text.h"

#include <algorithm>

namespace {

// Copied into the state by the constructor; the card shows these lines while a turn is being
// worked on.
const std::vector<std::string> kThinkingPhrases = {
    "Cutting it down\u2026",
    "Working out what done looks like\u2026",
    "Checking it\u2019s one thing and not three\u2026",
    "Sizing it to a single sitting\u2026",
    "Looking for the first move\u2026",
    "Working out where this happens\u2026",
};

// Compared with `Utf8Text::length`, not a byte count, so multi-byte text is not cut in the middle
// of a character.
constexpr std::size_t kEditValueLimit = 90;

} // namespace

// Checks the cases in the order Delete, Edit, Batch; anything left falls through to the final
// line.
std::string AssistantModel::PendingAct::question() const
{
    if (const auto* d = std::get_if<Delete>(&act)) {
        // A delete with no known title gets the generic wording instead of empty quotes.
        if (d->title.empty()) return "Delete that commitment? This cannot be undone.";
        return "Delete \u201C" + d->title + "\u201D? This cannot be undone.";
    }
    if (const auto* e = std::get_if<Edit>(&act)) {
        auto value = e->value;
        // A value of length 100 is shown as its first 90 characters plus an ellipsis; one of
        // length 90 is shown whole.
        if (Utf8Text::length(value) > kEditValueLimit) value = Utf8Text::prefix(value, kEditValueLimit) + "\u2026";
        return "Change \u201C" + e->fieldLabel + "\u201D to \u201C" + value + "\u201D?";
    }
    if (const auto* b = std::get_if<Batch>(&act)) {
        // Each batch line goes on its own line under the heading, in the order given.
        std::string out = "Before I do this:";
        for (const auto& line : b->lines) out += "\n" + line;
        return out;
    }
    // Only `MoveDone` reaches here, as the variant has no other case.
    return "Mark this step finished? It does not end the session.";
}

// The typewriter is built on the same queue and runs at the coach's typing speed.
AssistantModel::AssistantModel(MainQueue& queue, const Clock& clock, const DisplayOptions& display, AssistantActions actions, Hooks hooks)
    : queue_(queue)
    , clock_(clock)
    , actions_(std::move(actions))
    , hooks_(std::move(hooks))
    , writer_(queue, display, Typewriter::kCoachStepsPerSecond)
{
    state_.thinkingPhrases = kThinkingPhrases;
}

// ---------------------------------------------------------------- derived

bool AssistantModel::isWorking() const
{
    // A recording in progress counts as work as much as a pending reply does.
    return state_.phase == Phase::thinking || state_.phase == Phase::listening || state_.busy;
}

bool AssistantModel::hasInput() const
{
    // Whitespace-only input counts as none, so it neither holds the card nor looks sendable.
    return !Utf8Text::trimmed(state_.input).empty();
}

bool AssistantModel::hasFailedResult() const
{
    return std::any_of(state_.results.begin(), state_.results.end(), [](const auto& line) { return line.kind == CoachResultLine::Kind::failed; });
}

bool AssistantModel::mayLeaveAfterBeat() const
{
    const auto& s = state_;
    // The beat clock may close the card only when nothing waits on the user: no prepare or away
    // card, workspace question, work in flight, error, failed result line, proposal, coach
    // question or wait, pending act, typed text, or pointer over the card.
    return !s.prepare && !s.away && !s.workspaceAsk && !isWorking() && !s.error && !hasFailedResult() && s.proposals.empty() && !coachAsk_
        && !s.coachWaiting && !s.pendingAct && !hasInput() && !s.hovering;
}

bool AssistantModel::mayRest() const
{
    // The rest clock is stricter: a drift card or a due scheduled item also holds the card.
    return !state_.drift && !state_.scheduled && mayLeaveAfterBeat();
}

// ---------------------------------------------------------------- open, close

void AssistantModel::begin()
{
    cancelClock();
    state_.ack.reset();
    state_.prepare.reset();
    // Snapshots any proposals now showing before the clearing below, so they can be restored if
    // the conditions hold.
    park();
    auto parked = std::move(parked_);
    // A moved-from optional still holds a value, so it is reset explicitly.
    parked_.reset();
    const auto now = clock_.now();
    // Proposals parked this morning by the same account come back; ones from yesterday, from
    // another account, or an empty list are dropped.
    const bool mayComeBack = parked && !parked->proposals.empty() && parked->account == actions_.accountId()
        && LocalTime::dayKey(parked->at) == LocalTime::dayKey(now);

    state_.changesUsed = 0;
    state_.changed.clear();
    priorProposals_.reset();
    proposalSay_.clear();
    // Another account's conversation never carries over, however recent.
    if (now - lastTurnAt_ > kTranscriptLife || turnsAccount_ != actions_.accountId()) turns_.clear();

    state_.proposals.clear();
    proposalItemIds_.clear();
    state_.observedTools.clear();
    dropped_.clear();
    state_.error.reset();
    state_.sent.clear();
    clearExchange();
    state_.busy = false;
    state_.pendingAct.reset();
    clearCoachState();
    state_.level = 0;
    state_.scheduled.reset();
    state_.away.reset();
    state_.drift.reset();
    state_.overAsk.reset();
    state_.guidedNote.reset();
    state_.workspaceAsk.reset();
    state_.stillThere = false;
    workspaceAskAt_.reset();

    if (actions_.signedIn()) {
        if (mayComeBack) {
            restore(std::move(*parked));
        } else {
            const auto title = actions_.liveTitle();
            // With a live session the card names it, for example "On: Write report."; otherwise it
            // asks what to get done.
            type(title ? "On: " + *title + "." : kAsk);
            state_.phase = Phase::speaking;
            state_.hint = kComposerHint;
        }
    } else {
        // Signed out, the transcript is emptied and its timestamp zeroed, so nothing from before
        // carries into a later sign-in.
        turns_.clear();
        lastTurnAt_ = WallTime{};
        state_.phase = Phase::settled;
        type(kSignedOut);
        state_.hint.clear();
        // Closes 4 s later, but only through the beat clock, so a hovered card stays.
        scheduleDismiss(kSignedOutBeat);
    }
    changed();
}

void AssistantModel::dismiss()
{
    // Cleared before `cancelClock` so any poll still queued sees its clock is gone.
    pendingClock_.reset();
    if (state_.guidedNote) {
        state_.guidedNote.reset();
        // `false` reports the note as closed without being acknowledged.
        if (onGuidedNoteClosed) onGuidedNoteClosed(false);
    }
    cancelClock();
    state_.ack.reset();
    state_.prepare.reset();
    if (state_.workspaceAsk) {
        clearQuestionGroup();
        // Leaving an open workspace question counts as an answer of `dismissed`.
        actions_.answerWorkspaceAsk(WorkspaceCandidateDecision::dismissed);
    }
    state_.pendingAct.reset();
    pendingIntents_.clear();
    cancelListening();
    state_.usingFallback = false;
    writer_.complete();
    changed();
    // Called last, after every part of the state has settled.
    if (onDismiss) onDismiss();
}

void AssistantModel::teardown()
{
    // Unlike `dismiss`, also stops the elapsed timer and clears the writer and the away, drift and
    // scheduled beats, and calls no `onDismiss`.
    cancelClock();
    state_.ack.reset();
    state_.prepare.reset();
    pendingClock_.reset();
    state_.pendingAct.reset();
    clearCoachState();
    state_.coachWaiting = false;
    elapsedTimer_.cancel();
    cancelListening();
    writer_.clear();
    // Drops the finish callback so a cleared typewriter cannot run it later.
    writer_.onFinished = nullptr;
    state_.level = 0;
    state_.scheduled.reset();
    state_.away.reset();
    state_.usingFallback = false;
    state_.drift.reset();
    if (state_.guidedNote) {
        state_.guidedNote.reset();
        if (onGuidedNoteClosed) onGuidedNoteClosed(false);
    }
    changed();
}

void AssistantModel::clearExchange()
{
    // Goes through `setInput`, which skips notifying when the composer is already empty.
    setInput({});
    typedBefore_.clear();
    coachSay_.clear();
    coachAsk_.reset();
    state_.coachOptions.clear();
    state_.coachWaiting = false;
}

void AssistantModel::clearCoachState()
{
    pendingIntents_.clear();
    state_.results.clear();
    state_.undoOffer.reset();
    awaitingResultType_.reset();
    turnId_.reset();
}

// ---------------------------------------------------------------- clock

void AssistantModel::arm(Seconds delay, ClockKind kind)
{
    // Only one dismiss timer and one held watch exist at a time; re-arming replaces both.
    cancelClock();
    // Recorded even when held, so `setHovering` can restart it and `watchHeld` can tell a stale
    // poll.
    pendingClock_ = std::pair{delay, kind};
    if (!mayFire(kind)) return watchHeld(kind, delay);
    dismissWork_ = queue_.after(delay, [this, kind, delay] {
        // Rechecked at firing, since the user may have started typing or hovering during the
        // delay.
        if (mayFire(kind)) {
            pendingClock_.reset();
            dismissWork_.cancel();
            if (onDismiss) onDismiss();
            return;
        }
        // Cancelled first so the poll's `dismissWork_.pending()` guard does not stop it.
        dismissWork_.cancel();
        watchHeld(kind, delay);
    });
}

void AssistantModel::scheduleDismiss(Seconds delay)
{
    cancelClock();
    state_.ack.reset();
    state_.prepare.reset();
    // Clears the acknowledgement and prepare card, so a caller that wants an acknowledgement sets
    // it afterwards.
    arm(delay, ClockKind::beat);
}

void AssistantModel::cancelClock()
{
    dismissWork_.cancel();
    heldWatch_.cancel();
}

bool AssistantModel::mayFire(ClockKind kind)
{
    // The pointer may have left without the card noticing.
    if (state_.hovering && pointerIsOverCard && !pointerIsOverCard()) state_.hovering = false;
    // `beat` uses the lighter test, `rest` the stricter one.
    return kind == ClockKind::beat ? mayLeaveAfterBeat() : mayRest();
}

// A held card is polled once a second; once free it gets the whole delay.
void AssistantModel::watchHeld(ClockKind kind, Seconds delay)
{
    heldWatch_ = queue_.after(kHeldPoll, [this, kind, delay] {
        // A newer clock with a different delay or kind, or a timer already running, makes this
        // poll stale.
        if (pendingClock_ != std::pair{delay, kind} || dismissWork_.pending()) return;
        // The full delay starts again once free: a 5 s beat held for 12 s closes about 5 s after
        // release, not at once.
        if (mayFire(kind)) return arm(delay, kind);
        watchHeld(kind, delay);
    });
}

void AssistantModel::setHovering(bool hovering)
{
    state_.hovering = hovering;
    // Re-arming makes the held test run again now, with the new hover value.
    if (pendingClock_) arm(pendingClock_->first, pendingClock_->second);
    changed();
}

void AssistantModel::toggleWorkingExpanded()
{
    state_.workingExpanded = !state_.workingExpanded;
    changed();
}

void AssistantModel::requestChange()
{
    if (!canRequestChange()) return;
    state_.error.reset();
    // A counter, not a flag, so each request is a fresh change the view can act on even if nothing
    // else changed.
    ++state_.composerFocus;
    changed();
}

void AssistantModel::editPrepare()
{
    if (!state_.prepare) return;
    // Copied before the reset, which destroys the prepare card the id lives in.
    const std::string id = state_.prepare->commitmentId;
    state_.prepare.reset();
    changed();
    actions_.openPrepare(id);
    if (onDismiss) onDismiss();
}

void AssistantModel::setInput(std::string text)
{
    // An unchanged value neither notifies nor counts as drift activity.
    if (text == state_.input) return;
    state_.input = std::move(text);
    // The drift monitor holds the catch while the user is still explaining.
    if (state_.drift && state_.drift->talking) actions_.driftActivity();
    changed();
}

// ---------------------------------------------------------------- uninvited cards

void AssistantModel::open(Opening opening, const std::string& line)
{
    cancelClock();
    state_.ack.reset();
    state_.prepare.reset();
    state_.error.reset();
    setInput({});
    typedBefore_.clear();
    state_.busy = false;
    state_.level = 0;
    state_.phase = Phase::settled;

    if (opening != Opening::stillThere) {
        // Every opening but `stillThere` parks and then clears the proposals; a still-there check
        // sits over them.
        park();
        state_.proposals.clear();
        proposalItemIds_.clear();
        state_.observedTools.clear();
    }
    // These three start a fresh conversation; the others keep the transcript.
    if (opening == Opening::guidedNote || opening == Opening::scheduled || opening == Opening::workspaceAsk) turns_.clear();
    // Each reset below keeps only the beats its opening belongs with; for example, `away` keeps
    // the away and drift beats, while `scheduled` keeps them but clears `awayOver`.
    if (opening != Opening::scheduled) state_.scheduled.reset();
    if (opening != Opening::away && opening != Opening::scheduled) state_.away.reset();
    if (opening != Opening::away && opening != Opening::scheduled) state_.drift.reset();
    if (opening != Opening::over && opening != Opening::workspaceAsk) state_.overAsk.reset();
    if (opening != Opening::stillThere && opening != Opening::workspaceAsk) state_.stillThere = false;
    // Always cleared; `announceWorkspaceAsk` sets it again after `open`, along with its time.
    state_.workspaceAsk.reset();
    workspaceAskAt_.reset();
    if (opening != Opening::guidedNote) state_.guidedNote.reset();
    if (opening == Opening::scheduled) state_.awayOver.reset();

    type(line);
    state_.hint.clear();
    // Only these three lines join the transcript the coach later sees.
    if (opening == Opening::over || opening == Opening::stillThere || opening == Opening::away) noteZelkorSaid(line);
}

void AssistantModel::announceGuidedNote(GuidedNote note)
{
    const auto title = note.title;
    open(Opening::guidedNote, title);
    state_.guidedNote = std::move(note);
    changed();
}

void AssistantModel::announceOver(std::string over, std::string work)
{
    open(Opening::over, "Past your plan.");
    state_.overAsk = OverBeat{std::move(over), std::move(work)};
    changed();
}

void AssistantModel::announceStillThere()
{
    open(Opening::stillThere, "Still there?");
    state_.stillThere = true;
    changed();
}

void AssistantModel::announceAway(Away::Return ret, double ranSeconds, std::optional<std::string> over)
{
    const auto line = Tone::driftLine(Copy::awayReturnTitle(ret.cause, ret.away), Copy::fmtMinutes(ranSeconds) + " on it before that.");
    open(Opening::away, line);
    state_.away = ret;
    state_.awayOver = std::move(over);
    changed();
}

void AssistantModel::announceWorkspaceAsk(std::string label, std::string work)
{
    const auto line = "Is " + label + " part of the work?";
    open(Opening::workspaceAsk, line);
    state_.workspaceAsk = WorkspaceAskBeat{std::move(label), std::move(work)};
    // Set after `open`, which clears it.
    workspaceAskAt_ = clock_.now();
    changed();
}

void AssistantModel::gotItGuidedNote()
{
    if (!state_.guidedNote) return; // already gone
    state_.guidedNote.reset();
    changed();
    // `true` reports the note as acknowledged, unlike the `false` from `dismiss` or `teardown`.
    if (onGuidedNoteClosed) onGuidedNoteClosed(true);
    if (onDismiss) onDismiss();
}

void AssistantModel::withdrawGuidedNote()
{
    if (!state_.guidedNote) return;
    state_.guidedNote.reset();
    changed();
    // Withdrawal reports nothing to `onGuidedNoteClosed`.
    if (onDismiss) onDismiss();
}

void AssistantModel::answerOver(int extendByMinutes)
{
    // The guard makes a second tap on an already answered card do nothing.
    if (!state_.overAsk) return;
    state_.overAsk.reset();
    if (onExtend) onExtend(extendByMinutes);
    // Answering 10 shows "10 more minutes on the clock." and closes 5 s later.
    confirm(std::to_string(extendByMinutes) + " more minutes on the clock.");
}

void AssistantModel::answerOverKeepGoing()
{
    if (!state_.overAsk) return;
    state_.overAsk.reset();
    confirm("Nothing changes. Keep going.");
}

void AssistantModel::answerOverLand()
{
    if (!state_.overAsk) return;
    state_.overAsk.reset();
    if (onLandIt) onLandIt();
    // Landing closes at once through `dismiss` rather than with an acknowledgement.
    dismiss();
}

void AssistantModel::answerStillThere()
{
    if (!state_.stillThere) return;
    state_.stillThere = false;
    if (onStillThereConfirmed) onStillThereConfirmed();
    confirm("The clock keeps running.");
}

void AssistantModel::resumeAway(std::optional<int> extendByMinutes)
{
    if (!state_.away) return;
    state_.away.reset();
    state_.awayOver.reset();
    // The extension is reported before the session resumes.
    if (extendByMinutes && onExtend) onExtend(*extendByMinutes);
    actions_.resumeAway();
    type("Running again.");
    // Closes 1.8 s later, held as any beat is.
    scheduleDismiss(kResumedBeat);
    changed();
}

void AssistantModel::stopAway()
{
    if (!state_.away) return;
    state_.away.reset();
    actions_.stopAway();
    changed();
    if (onDismiss) onDismiss();
}

// Does not notify; callers do.
void AssistantModel::clearQuestionGroup()
{
    state_.workspaceAsk.reset();
    workspaceAskAt_.reset();
    state_.overAsk.reset();
    state_.stillThere = false;
    state_.awayOver.reset();
}

void AssistantModel::answerWorkspaceAsk(WorkspaceCandidateDecision decision)
{
    if (!state_.workspaceAsk) return;
    clearQuestionGroup();
    actions_.answerWorkspaceAsk(decision);
    switch (decision) {
    case WorkspaceCandidateDecision::justThisSession: return confirm("Counted for this session.");
    case WorkspaceCandidateDecision::addToWorkspace: return confirm("Added. Next time this work starts here too.");
    case WorkspaceCandidateDecision::notForThisWork: return confirm("Left out of this work.");
    // A dismissed answer closes the card with no acknowledgement line.
    case WorkspaceCandidateDecision::dismissed: break;
    }
    changed();
    if (onDismiss) onDismiss();
}

void AssistantModel::stopAskingWorkspace()
{
    if (!state_.workspaceAsk) return;
    clearQuestionGroup();
    actions_.stopAskingWorkspace();
    confirm("No more of these this session.");
}

void AssistantModel::clearWorkspaceAsk()
{
    if (!state_.workspaceAsk) return;
    // Closes without telling the action table any answer.
    clearQuestionGroup();
    changed();
    if (onDismiss) onDismiss();
}

void AssistantModel::setStillThere(bool on)
{
    if (state_.stillThere == on) return;
    state_.stillThere = on;
    changed();
}

void AssistantModel::stillThereConfirmed()
{
    // Forwards only; `answerStillThere` is the one that also clears the beat and confirms.
    if (onStillThereConfirmed) onStillThereConfirmed();
}

void AssistantModel::confirm(const std::string& line)
{
    state_.phase = Phase::settled;
    setInput({});
    typedBefore_.clear();
    state_.hint.clear();
    state_.error.reset();
    // Finishes any line still being typed so the acknowledgement is not mixed with it.
    writer_.complete();
    scheduleDismiss(kConfirmBeat);
    // Set after `scheduleDismiss`, which would otherwise clear it.
    state_.ack = AckBeat{line};
    changed();
}

// ---------------------------------------------------------------- proposals and transcript

void AssistantModel::offerProposals(std::vector<ShapedProposal> proposals, std::vector<std::string> itemIds, std::vector<std::string> observedTools,
    std::optional<int> slotsLeft, std::string say)
{
    state_.proposals = std::move(proposals);
    proposalItemIds_ = std::move(itemIds);
    state_.observedTools = std::move(observedTools);
    state_.slotsLeft = slotsLeft;
    // An empty say falls back to the default proposal line.
    proposalSay_ = say.empty() ? std::string(kProposalSay) : std::move(say);
    proposalAt_ = clock_.now();
    // The time and account let `begin` decide whether parked proposals may come back.
    proposalAccount_ = actions_.accountId();
    coachSay_ = proposalSay_;
    state_.phase = Phase::proposing;
    type(proposalSay_);
    changed();
}

void AssistantModel::park()
{
    // With no proposals, any earlier parked snapshot is left as it was.
    if (state_.proposals.empty()) return;
    parked_ = ParkedProposal{state_.proposals, proposalItemIds_, state_.observedTools, state_.slotsLeft, turns_, proposalSay_, state_.changesUsed,
        proposalAccount_, proposalAt_};
}

void AssistantModel::restore(ParkedProposal parked)
{
    parked_.reset();
    turns_ = std::move(parked.turns);
    turnsAccount_ = parked.account;
    // Stamped now so the restored transcript does not expire at the next coach line.
    lastTurnAt_ = clock_.now();
    state_.proposals = std::move(parked.proposals);
    proposalItemIds_ = std::move(parked.itemIds);
    state_.observedTools = std::move(parked.observedTools);
    state_.slotsLeft = parked.slotsLeft;
    state_.changesUsed = parked.changesUsed;
    proposalSay_ = parked.say;
    proposalAt_ = parked.at;
    proposalAccount_ = parked.account;
    coachSay_ = parked.say;
    state_.phase = Phase::proposing;
    type(parked.say.empty() ? std::string(kProposalSay) : parked.say);
    state_.hint.clear();
}

void AssistantModel::proposalAnswered()
{
    parked_.reset();
    state_.changesUsed = 0;
    state_.changed.clear();
    priorProposals_.reset();
    changed();
}

void AssistantModel::noteZelkorSaid(const std::string& said)
{
    const auto line = Utf8Text::trimmed(said);
    // Whitespace-only lines are not recorded.
    if (line.empty()) return;
    const auto now = clock_.now();
    // More than 300 s since the last turn empties the transcript before this line is added.
    if (now - lastTurnAt_ > kTranscriptLife) turns_.clear();
    turns_.push_back({{"role", "coach"}, {"text", line}});
    turnsAccount_ = actions_.accountId();
    // With a thirteenth turn the oldest is erased, keeping the last 12.
    if (turns_.size() > kTranscriptKeep) turns_.erase(turns_.begin(), turns_.end() - std::ptrdiff_t(kTranscriptKeep));
    lastTurnAt_ = now;
}

void AssistantModel::type(const std::string& line)
{
    writer_.type(line);
}
