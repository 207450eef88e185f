// The acts of a coach reply: one by one, as a batch with or without the
// user's yes, what they came to, the report to the server and the undo.
#include "coach/AssistantModel.h"

#include "coach/CoachLines.h"
#include "commitments/CommitmentFieldMerge.h"
#include "kit/Copy.h"

#include <algorithm>

namespace {

// Limit passed with every Copy::quoted call here, for both commitment outcomes and setup names
// that are quoted back in a result line.
constexpr std::size_t kQuoteLimit = 90;
constexpr const char* kNoSetup = "Couldn't find that setup on this Mac.";
// performCreateWorkspace compares a failed place write's sentence to this exact text, so the
// "already set" case only carries on to saving the setup while the two strings match.
constexpr const char* kAlreadySet = "Those were already set, so nothing changed.";
// Used when createWorkspace hands back nothing, both when no place write needs undoing and after
// one has been put back.
constexpr const char* kSetupsOff = "Setups are off on this Mac, so nothing changed.";
// Appended after a result line whenever CommitmentFieldMerge::riskyEntries flags one of the
// requested sites.
constexpr const char* kSiteStaysBlocked = "That site stays blocked, so I left it out.";

// A failed step keeps the raw message as its error and also gets a "Not done:" line, so
// finishExecution lists it and repeats it to the coach. It has no undo.
CoachStepResult failedStep(std::string type, const std::string& message)
{
    return CoachStepResult{std::move(type), false, message, Copy::coachFailed("Not done:", message), {}};
}

// A success with no line adds nothing to the results list in finishExecution, but it is still
// reported to the server and may still carry undo steps.
CoachStepResult okStep(std::string type, std::optional<std::string> line = std::nullopt, std::vector<CoachUndoStep> undo = {})
{
    return CoachStepResult{std::move(type), true, std::nullopt, std::move(line), std::move(undo)};
}

} // namespace

// Replaces any running clock with a pending rest of kWorkingRest. Each path that starts work,
// resolves a pending act or starts an undo calls this first.
void AssistantModel::holdWhileWorking()
{
    cancelClock();
    pendingClock_ = std::pair{kWorkingRest, ClockKind::rest};
}

// ---------------------------------------------------------------- one by one

void AssistantModel::run(const std::vector<AssistantIntent>& intents)
{
    // Each intent is started in order, but none waits for the one before to complete. Unlike
    // execute, no results are gathered and no undo is offered.
    for (const auto& intent : intents) runOne(intent);
}

// Acts that drive the session or workspace go straight to actions_. Delete, edit and move-done are
// parked for the user's yes, and any other intent runs through perform as an execution of its own.
void AssistantModel::runOne(const AssistantIntent& intent)
{
    using I = AssistantIntent;
    // Clears ack and prepare so the card shows only the question. The pending act stays until
    // confirmAct or cancelAct takes it.
    const auto waitForYes = [this](PendingAct act) {
        state_.pendingAct = std::move(act);
        cancelClock();
        state_.ack.reset();
        state_.prepare.reset();
        changed();
    };
    if (const auto* act = intent.as<I::StartSession>()) {
        // Only "focus" and "as_is" pick a launch choice; any other mode leaves it empty for
        // actions_.start.
        std::optional<CoachLaunchChoice> choice;
        if (act->mode == "focus") choice = CoachLaunchChoice::focus;
        if (act->mode == "as_is") choice = CoachLaunchChoice::asIs;
        // Reported from its outcome, under the turn that asked for it.
        actions_.start(act->commitmentId, act->workspaceId, choice, lifetime_.guard([this, turn = turnId_](StartOutcome outcome) {
            // A null pointer means the outcome was not Failed, so it is reported as a success.
            const auto* failed = std::get_if<StartOutcome::Failed>(&outcome.value);
            // The captured turn is the one current when the start was asked for. If there was
            // none, nothing goes to the server, but report still shows the outcome.
            if (turn) {
                actions_.reportResults(*turn, nlohmann::json::array({CoachStepResult{"start_session", failed == nullptr,
                                                  failed ? std::optional(failed->message) : std::nullopt, {}, {}}
                                                                          .payload()}));
            }
            report(outcome, false, kAddedBeat);
        }));
    } else if (const auto* act = intent.as<I::AddToWorkspace>()) {
        actions_.addToWorkspace(act->entry);
    } else if (const auto* act = intent.as<I::RemoveFromWorkspace>()) {
        actions_.removeFromWorkspace(act->entry);
    } else if (const auto* act = intent.as<I::Pause>()) {
        if (act->reason) actions_.pauseWith(*act->reason);
        else actions_.control(SessionControl::pause);
    } else if (intent.as<I::Finish>()) {
        actions_.finish();
    } else if (const auto* act = intent.as<I::Reschedule>()) {
        // Here the new time and any error are dropped: no line, no undo and no report come of it.
        actions_.reschedule(act->commitmentId, act->plannedAt, [](std::optional<std::string>, std::optional<std::string>) {});
    } else if (const auto* act = intent.as<I::DeleteCommitment>()) {
        // The title is read now for the confirm card. An unknown commitment shows an empty title.
        waitForYes(PendingAct{PendingAct::Delete{act->commitmentId, actions_.titleForCommitment(act->commitmentId).value_or("")}});
    } else if (const auto* act = intent.as<I::EditCommitment>()) {
        // The field label is worked out now, so the card can name the field before the user
        // answers.
        waitForYes(PendingAct{PendingAct::Edit{act->commitmentId, act->field, CoachLines::fieldLabel(act->field), act->value}});
    } else if (const auto* act = intent.as<I::Extend>()) {
        // onExtend is an optional hook; if it is unset, the Extend intent does nothing.
        if (onExtend) onExtend(act->minutes);
    } else if (const auto* act = intent.as<I::AllowSubject>()) {
        actions_.driftAllow(act->reason);
    } else if (const auto* act = intent.as<I::ReorderCommitment>()) {
        // As with Reschedule above, the completion ignores the new position and any error.
        actions_.reorderCommitment(act->commitmentId, act->position, act->direction, [](std::optional<std::string>, std::optional<std::int64_t>) {});
    } else if (const auto* act = intent.as<I::RestrictSubject>()) {
        actions_.driftRestrict(act->reason);
    } else if (const auto* act = intent.as<I::RepeatCommitment>()) {
        actions_.repeatCommitment(act->commitmentId);
    } else if (intent.as<I::RestoreWorkspace>()) {
        actions_.restoreWorkspace();
    } else if (intent.as<I::Resume>()) {
        actions_.control(SessionControl::resume);
    } else if (intent.as<I::Stuck>()) {
        actions_.control(SessionControl::stuck);
    } else if (intent.as<I::MoveDone>()) {
        waitForYes(PendingAct{PendingAct::MoveDone{}});
    } else if (intent.as<I::NextMove>()) {
        actions_.nextMove();
    } else {
        // A write: carried out as an execution of its own, without undo.
        state_.busy = true;
        state_.error.reset();
        state_.undoOffer.reset();
        holdWhileWorking();
        changed();
        // offerUndo is false, so any undo steps perform builds for this write are dropped in
        // finishExecution.
        perform(intent, lifetime_.guard([this](CoachStepResult result) { finishExecution({std::move(result)}, false); }));
    }
}

// ---------------------------------------------------------------- execution

void AssistantModel::execute(std::vector<AssistantIntent> intents, bool offerUndo)
{
    // An empty batch returns before touching state: busy is not set, nothing is reported and
    // changed() is not called.
    if (intents.empty()) return;
    state_.busy = true;
    state_.error.reset();
    state_.undoOffer.reset();
    holdWhileWorking();
    changed();

    // The results gathered so far double as the cursor: the next intent is
    // intents[results.size()].
    executeFrom(std::move(intents), {}, offerUndo);
}

// One act at a time: the next starts only from the completion of the one
// before, which keeps the order even when a slot completes at once.
void AssistantModel::executeFrom(std::vector<AssistantIntent> intents, std::vector<CoachStepResult> results, bool offerUndo)
{
    // Example: with three intents and two results, intents[2] runs next. With three results, the
    // batch finishes.
    if (results.size() == intents.size()) return finishExecution(std::move(results), offerUndo);
    // A copy is taken before intents is moved into the completion, which the next call needs.
    const auto intent = intents[results.size()];
    perform(intent, lifetime_.guard([this, intents = std::move(intents), results = std::move(results), offerUndo](CoachStepResult result) mutable {
        results.push_back(std::move(result));
        executeFrom(std::move(intents), std::move(results), offerUndo);
    }));
}

void AssistantModel::perform(const AssistantIntent& intent, std::function<void(CoachStepResult)> then)
{
    using I = AssistantIntent;
    // Every step result of this intent carries this type name, and the server report keys on it.
    std::string type(intent.typeName());
    // Shared shortcut that fails the step with a "Not done:" line built from the message.
    const auto failedWith = [type](std::function<void(CoachStepResult)>& done, const std::string& message) { done(failedStep(type, message)); };

    // Same mode mapping as runOne. Here the outcome is not reported by turn; it joins the batch
    // report in finishExecution instead.
    if (const auto* act = intent.as<I::StartSession>()) {
        std::optional<CoachLaunchChoice> choice;
        if (act->mode == "focus") choice = CoachLaunchChoice::focus;
        if (act->mode == "as_is") choice = CoachLaunchChoice::asIs;
        actions_.start(act->commitmentId, act->workspaceId, choice, lifetime_.guard([this, type, then](StartOutcome outcome) mutable {
            report(outcome, false, kAddedBeat);
            if (const auto* failed = std::get_if<StartOutcome::Failed>(&outcome.value)) {
                // No line is given, so finishExecution neither lists this failure nor adds it to
                // the note for the coach.
                return then(CoachStepResult{type, false, failed->message, std::nullopt, {}}); // the start report shows it
            }
            then(okStep(type));
        }));
    } else if (const auto* act = intent.as<I::Finish>()) {
        // Without an outcome, finish is fired and the step counts as done at once, without waiting
        // for a result.
        if (!act->outcome) {
            actions_.finish();
            return then(okStep(type));
        }
        actions_.finishWith(*act->outcome, [type, then, outcome = *act->outcome, failedWith](std::optional<std::string> error) mutable {
            if (error) return failedWith(then, *error);
            then(okStep(type, Copy::coachFinished(outcome)));
        });
    } else if (const auto* act = intent.as<I::Reschedule>()) {
        // The old time is read before the change so undo can restore it. If no facts are found,
        // the undo step still goes in, carrying an empty time.
        const auto facts = actions_.commitmentFacts(act->commitmentId);
        const auto previous = facts ? facts->plannedAt : std::nullopt;
        actions_.reschedule(act->commitmentId, act->plannedAt,
            [type, then, id = act->commitmentId, previous, failedWith, clockLabel = hooks_.clockLabel](
                std::optional<std::string> error, std::optional<std::string> plannedAt) mutable {
                if (error) return failedWith(then, *error);
                then(okStep(type, Copy::coachTimeSet(plannedAt, clockLabel), {CoachUndoStep{CoachUndoStep::Reschedule{id, previous}}}));
            });
    } else if (const auto* act = intent.as<I::DeleteCommitment>()) {
        // A delete offers no undo; only a commitment added by AddCommitment gets a Delete step.
        actions_.deleteCommitment(act->commitmentId, [type, then, failedWith](std::optional<std::string> error) mutable {
            if (error) return failedWith(then, *error);
            then(okStep(type, "Gone."));
        });
    } else if (const auto* act = intent.as<I::EditCommitment>()) {
        performWrite(intent, act->commitmentId, CoachWrite{CoachWrite::Field{act->field, act->value}}, nullptr, std::move(then));
    } else if (const auto* act = intent.as<I::ReorderCommitment>()) {
        // The old position is read first. The undo step is added only when that position was
        // known.
        const auto facts = actions_.commitmentFacts(act->commitmentId);
        const auto previous = facts ? facts->position : std::nullopt;
        actions_.reorderCommitment(act->commitmentId, act->position, act->direction,
            [type, then, id = act->commitmentId, previous, failedWith](std::optional<std::string> error, std::optional<std::int64_t> position) mutable {
                if (error) return failedWith(then, *error);
                std::vector<CoachUndoStep> undo;
                if (previous) undo.push_back(CoachUndoStep{CoachUndoStep::Reorder{id, *previous}});
                // The 64-bit position from the completion is narrowed to int for the line.
                then(okStep(type, Copy::coachMoved(position ? std::optional(int(*position)) : std::nullopt), std::move(undo)));
            });
    } else if (const auto* act = intent.as<I::AllowAlways>()) {
        // The display name is worked out before the write, so the line does not depend on what the
        // write returns.
        const auto name = AlwaysAllow::displayName(act->subject, {});
        actions_.alwaysWrite(act->subject, std::nullopt, true,
            [type, then, name, subject = act->subject, failedWith](AlwaysAllow::WriteResult result) mutable {
                // Any result kind other than ok fails the step, with text from
                // CoachLines::alwaysFailure.
                if (result.kind != AlwaysAllow::WriteResult::Kind::ok) return failedWith(then, CoachLines::alwaysFailure(result));
                then(okStep(type, name + " stays open on every commitment now.", {CoachUndoStep{CoachUndoStep::RemoveAlways{subject}}}));
            });
    } else if (const auto* act = intent.as<I::SetLength>()) {
        performWrite(intent, act->commitmentId, CoachWrite{CoachWrite::Length{act->minutes}}, nullptr, std::move(then));
    } else if (const auto* act = intent.as<I::SetWhere>()) {
        // The add list still goes into the Place write unchanged. The flag only decides whether
        // kSiteStaysBlocked is appended to the line built by CoachLines::after.
        const bool blocked = !CommitmentFieldMerge::riskyEntries(act->add).empty();
        auto finish = [blocked](std::string line) { return blocked ? line + " " + kSiteStaysBlocked : line; };
        performWrite(intent, act->commitmentId, CoachWrite{CoachWrite::Place{act->add, act->remove}}, finish, std::move(then));
    } else if (const auto* act = intent.as<I::AddCommitment>()) {
        const auto text = Copy::quoted(act->proposal.outcome(), kQuoteLimit);
        // One proposal is sent. Undo deletes the first id returned; if no ids come back, there is
        // no undo even though the step succeeds.
        actions_.add({act->proposal}, {}, [type, then, text, failedWith](std::optional<std::string> error, std::vector<std::string> ids) mutable {
            if (error) return failedWith(then, *error);
            std::vector<CoachUndoStep> undo;
            if (!ids.empty()) undo.push_back(CoachUndoStep{CoachUndoStep::Delete{ids.front()}});
            then(okStep(type, "Added " + text + ". It is on today.", std::move(undo)));
        });
    } else if (const auto* act = intent.as<I::SetAside>()) {
        performWrite(intent, act->commitmentId, CoachWrite{CoachWrite::SetAside{}}, nullptr, std::move(then));
    } else if (const auto* act = intent.as<I::PutBack>()) {
        performWrite(intent, act->commitmentId, CoachWrite{CoachWrite::PutBack{}}, nullptr, std::move(then));
    } else if (const auto* act = intent.as<I::MarkDone>()) {
        performWrite(intent, act->commitmentId, CoachWrite{CoachWrite::MarkDone{}}, nullptr, std::move(then));
    } else if (const auto* act = intent.as<I::Reopen>()) {
        performWrite(intent, act->commitmentId, CoachWrite{CoachWrite::Reopen{}}, nullptr, std::move(then));
    } else if (const auto* act = intent.as<I::CreateWorkspace>()) {
        performCreateWorkspace(*act, type, std::move(then));
    } else if (const auto* act = intent.as<I::RenameWorkspace>()) {
        // renameWorkspace returns the old name, or nothing when no setup has that id. The old name
        // is what the undo renames back to.
        const auto old = actions_.renameWorkspace(act->workspaceId, act->name);
        if (!old) return failedWith(then, kNoSetup);
        then(okStep(type, "Renamed to " + Copy::quoted(act->name, kQuoteLimit) + ".",
            {CoachUndoStep{CoachUndoStep::RenameWorkspace{act->workspaceId, *old}}}));
    } else if (const auto* act = intent.as<I::ForgetWorkspace>()) {
        // The name is read before the forget, for the result line. An unknown name becomes an
        // empty string.
        const auto name = actions_.workspaceName(act->workspaceId);
        if (!actions_.forgetWorkspace(act->workspaceId)) return failedWith(then, kNoSetup);
        then(okStep(type, Copy::coachWorkspaceForgot(name.value_or(""))));
    } else if (intent.as<I::MoveDone>()) {
        // moveDone returns nothing here, so the step always counts as done.
        actions_.moveDone();
        then(okStep(type));
    } else {
        // Intents with no write of their own go through runOne, which shows or reports them on its
        // own. The step is then marked done before those acts complete.
        runOne(intent); // a plain act: no line, no undo
        then(okStep(type));
    }
}

// Runs the write, then builds the undo as the inverse patch from the before and after snapshots.
// finishLine, when given, rewrites the line built by CoachLines::after.
void AssistantModel::performWrite(const AssistantIntent& intent, const std::string& commitmentId, CoachWrite write,
    std::function<std::string(std::string)> finishLine, std::function<void(CoachStepResult)> then)
{
    actions_.coachWrite(commitmentId, write,
        [type = std::string(intent.typeName()), commitmentId, write, finishLine = std::move(finishLine), then = std::move(then)](
            CoachWriteResult result) mutable {
            // A failed write uses its own sentence as the error, so no undo is offered for it.
            if (!result.ok) return then(failedStep(type, result.sentence));
            auto patch = CommitmentPatch::inverse(result.before, result.after);
            auto line = CoachLines::after(write, result.after);
            if (finishLine) line = finishLine(std::move(line));
            std::vector<CoachUndoStep> undo;
            // An empty patch means the write left the commitment as it was, so no Restore step is
            // added.
            if (!patch.empty()) undo.push_back(CoachUndoStep{CoachUndoStep::Restore{commitmentId, std::move(patch)}});
            then(okStep(type, std::move(line), std::move(undo)));
        });
}

void AssistantModel::performCreateWorkspace(const AssistantIntent::CreateWorkspace& act, std::string type, std::function<void(CoachStepResult)> then)
{
    // Sites that riskyEntries flags are dropped; the others keep their order. The apps go into
    // both the place write and the setup unfiltered.
    const auto blocked = CommitmentFieldMerge::riskyEntries(act.sites);
    std::vector<std::string> kept;
    for (const auto& site : act.sites)
        if (std::find(blocked.begin(), blocked.end(), site) == blocked.end()) kept.push_back(site);
    // The commitment's places are the apps followed by the kept sites, with nothing removed.
    auto places = act.apps;
    places.insert(places.end(), kept.begin(), kept.end());
    actions_.coachWrite(act.commitmentId, CoachWrite{CoachWrite::Place{places, {}}},
        lifetime_.guard([this, act, kept, blocked = !blocked.empty(), type, then](CoachWriteResult written) mutable {
            std::vector<CoachUndoStep> restore;
            // Only a successful write can yield a Restore step. The kAlreadySet failure goes on to
            // save the setup with nothing to restore, and any other failure stops here.
            if (written.ok) {
                auto patch = CommitmentPatch::inverse(written.before, written.after);
                if (!patch.empty()) restore.push_back(CoachUndoStep{CoachUndoStep::Restore{act.commitmentId, std::move(patch)}});
            } else if (written.sentence != kAlreadySet) {
                return then(failedStep(type, written.sentence)); // nothing saved
            }
            // The setup is created only after the place write has completed, from the same apps
            // and kept sites.
            actions_.createWorkspace(act.name, act.apps, kept,
                lifetime_.guard([this, blocked, type, then, restore = std::move(restore)](std::optional<std::pair<std::string, std::string>> saved) mutable {
                    // If no id and name come back, the setup was not saved, and the place write is
                    // undone so the failure line holds true.
                    if (!saved) {
                        // Nothing changed, as the line says: the place write goes back first.
                        if (restore.empty()) return then(failedStep(type, kSetupsOff));
                        // At most one Restore step is ever pushed, so the front is the place write
                        // to undo.
                        const auto& back = std::get<CoachUndoStep::Restore>(restore.front().value);
                        return actions_.coachWrite(back.commitmentId, CoachWrite{CoachWrite::Restore{back.patch}},
                            [type, then](CoachWriteResult) mutable { then(failedStep(type, kSetupsOff)); });
                    }
                    // The pair holds the setup id first and its name second. The name is quoted in
                    // the line and the id is used to forget it on undo.
                    auto line = "Saved the " + Copy::quoted(saved->second, kQuoteLimit) + " setup.";
                    if (blocked) line += std::string(" ") + kSiteStaysBlocked;
                    // Forget comes before Restore here, but finishExecution reverses the list.
                    // Undo therefore puts the places back first and then forgets the setup.
                    std::vector<CoachUndoStep> undo{CoachUndoStep{CoachUndoStep::ForgetWorkspace{saved->first}}};
                    undo.insert(undo.end(), restore.begin(), restore.end());
                    then(okStep(type, std::move(line), std::move(undo)));
                }));
        }));
}

// Closes a batch or single write. It rebuilds the result lines, tells the coach about failures,
// assembles the undo offer, reports to the server and may close the act card.
void AssistantModel::finishExecution(std::vector<CoachStepResult> results, bool offerUndo)
{
    state_.busy = false;
    std::vector<CoachResultLine> lines;
    // Only note lines from earlier survive; done and failed lines from a previous run are
    // replaced.
    for (const auto& line : state_.results)
        if (line.kind == CoachResultLine::Kind::note) lines.push_back(line);
    std::string failed;
    for (const auto& step : results) {
        if (!step.line) continue;
        lines.push_back({*step.line, step.ok ? CoachResultLine::Kind::done : CoachResultLine::Kind::failed});
        // Failed lines are joined with a space. For example, two failures become "Not done: A Not
        // done: B", formatted by Copy::coachFailed.
        if (!step.ok) failed += (failed.empty() ? "" : " ") + *step.line;
    }
    state_.results = std::move(lines);
    // Tells the coach which acts failed, so its next reply does not claim them.
    if (!failed.empty()) noteForCoach("(That did not work: " + failed + " Do not say it was done.)");

    std::vector<CoachUndoStep> undo;
    // Only successful steps give undo steps. The whole list is reversed so the latest change goes
    // back first: step A [a1] and step B [b1, b2] become [b2, b1, a1].
    for (const auto& step : results)
        if (step.ok) undo.insert(undo.end(), step.undo.begin(), step.undo.end());
    std::reverse(undo.begin(), undo.end());
    // With offerUndo false, any earlier offer is cleared even when undo steps exist.
    if (offerUndo && !undo.empty()) state_.undoOffer = CoachUndo{std::move(undo)};
    else state_.undoOffer.reset();

    nlohmann::json report = nlohmann::json::array();
    for (const auto& step : results) report.push_back(step.payload());
    // Every step is reported, including those without a line, but only while a turn id is set.
    if (turnId_ && !report.empty()) actions_.reportResults(*turnId_, report);

    // The act card closes on its own only when nothing else still needs the user. The beat is
    // longer when an undo is on offer.
    if (!hasFailedResult() && !state_.error && !state_.prepare && !state_.pendingAct) {
        closeActState(state_.undoOffer ? kUndoBeat : kActBeat);
    }
    changed();
}

// ---------------------------------------------------------------- the user's yes or no

void AssistantModel::confirmAct()
{
    // Does nothing with no pending act or while busy. The act is taken out and cleared before any
    // work, so a second tap returns early.
    if (!state_.pendingAct || state_.busy) return;
    const auto act = std::move(*state_.pendingAct);
    state_.pendingAct.reset();
    holdWhileWorking();
    // Edit and delete run one write each, and confirmedSingle shows their outcome rather than
    // finishExecution.
    if (const auto* edit = std::get_if<PendingAct::Edit>(&act.act)) {
        state_.busy = true;
        state_.error.reset();
        changed();
        actions_.editCommitment(edit->id, edit->field, edit->value,
            lifetime_.guard([this](std::optional<std::string> error) { confirmedSingle(error, "Changed."); }));
    } else if (const auto* del = std::get_if<PendingAct::Delete>(&act.act)) {
        state_.busy = true;
        state_.error.reset();
        changed();
        actions_.deleteCommitment(del->id, lifetime_.guard([this](std::optional<std::string> error) { confirmedSingle(error, "Gone."); }));
    } else if (std::holds_alternative<PendingAct::Batch>(act.act)) {
        auto intents = std::move(pendingIntents_);
        pendingIntents_.clear();
        changed();
        execute(std::move(intents), false);
    } else {
        actions_.moveDone();
        answerAwaited(std::nullopt);
        scheduleDismiss(kActBeat);
        changed();
    }
}

// On error, busy is cleared and the card stays with the reason and no dismiss. On success, the
// sentence is typed and the card dismisses after kActBeat.
void AssistantModel::confirmedSingle(const std::optional<std::string>& error, const char* sentence)
{
    state_.busy = false;
    answerAwaited(error);
    if (error) {
        state_.error = *error; // the card stays with the reason
        return changed();
    }
    type(sentence);
    scheduleDismiss(kActBeat);
    changed();
}

void AssistantModel::answerAwaited(const std::optional<std::string>& error)
{
    // Each awaited result type is reported once: it is cleared before the report, so a later call
    // finds nothing.
    if (!awaitingResultType_) return;
    const auto type = std::move(*awaitingResultType_);
    awaitingResultType_.reset();
    if (turnId_) actions_.reportResults(*turnId_, nlohmann::json::array({CoachStepResult{type, !error, error, {}, {}}.payload()}));
}

void AssistantModel::cancelAct()
{
    // The note is sent only when something was actually pending.
    if (state_.pendingAct) noteForCoach("(I said leave it, so none of that was changed. Do not make that change unless I ask again.)");
    if (state_.pendingAct && std::holds_alternative<PendingAct::Batch>(state_.pendingAct->act)) {
        nlohmann::json report = nlohmann::json::array();
        // For a batch, each parked intent is reported as declined under its own type, and the card
        // shows a single note.
        for (const auto& intent : pendingIntents_) report.push_back(CoachStepResult{std::string(intent.typeName()), false, "declined", {}, {}}.payload());
        if (turnId_ && !report.empty()) actions_.reportResults(*turnId_, report);
        state_.results = {CoachResultLine{"Left as it was.", CoachResultLine::Kind::note}};
    } else if (awaitingResultType_ && turnId_) {
        actions_.reportResults(*turnId_, nlohmann::json::array({CoachStepResult{*awaitingResultType_, false, "declined", {}, {}}.payload()}));
    }
    // Everything pending is cleared even when nothing was pending, and the user is offered a hint
    // to ask again.
    awaitingResultType_.reset();
    pendingIntents_.clear();
    state_.pendingAct.reset();
    holdWhileWorking();
    state_.hint = kSayAgainHint;
    changed();
}

// ---------------------------------------------------------------- undo

void AssistantModel::undo()
{
    if (!state_.undoOffer || state_.busy) return;
    // The steps are moved out and the offer is cleared, so an undo can only run once.
    auto steps = std::move(state_.undoOffer->steps);
    state_.undoOffer.reset();
    state_.busy = true;
    holdWhileWorking();
    changed();
    undoFrom(std::move(steps), 0, {});
}

// Steps never overlap: each starts from the completion of the one before.
// The coach hears afterwards what came back and what could not.
void AssistantModel::undoFrom(std::vector<CoachUndoStep> steps, std::size_t next, std::vector<std::string> failed)
{
    // Once every step has been tried, the coach is told what came back and the card shows the
    // outcome. It dismisses only when all steps succeeded; a partial undo stays on screen.
    if (next == steps.size()) {
        state_.busy = false;
        if (failed.empty()) {
            noteForCoach("(I pressed Undo, so everything you just changed is back as it was. Leave it that way unless I ask again.)");
            state_.results = {CoachResultLine{"Undone.", CoachResultLine::Kind::done}};
            scheduleDismiss(kActBeat);
        } else {
            std::string named;
            // Failures are joined with "; ", for example "the saved setup X; the change to
            // commitment Y".
            for (const auto& what : failed) named += (named.empty() ? "" : "; ") + what;
            noteForCoach("(I pressed Undo. Everything else is back as it was, but this could not be undone: " + named
                + ". Leave it that way unless I ask again.)");
            state_.results = {CoachResultLine{"Some of that could not be undone.", CoachResultLine::Kind::failed}};
        }
        return changed();
    }
    // A copy is taken because steps is moved into the completion.
    const auto step = steps[next];
    undoStep(step, lifetime_.guard([this, steps = std::move(steps), next, failed = std::move(failed)](bool ok) mutable {
        // A failed step is only noted; the remaining steps still run.
        if (!ok) failed.push_back(undoLabel(steps[next]));
        undoFrom(std::move(steps), next + 1, std::move(failed));
    }));
}

// Names an undo step for the coach's note. The final branch takes whichever kind is left, which
// must carry a subject, such as RemoveAlways.
std::string AssistantModel::undoLabel(const CoachUndoStep& step)
{
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, CoachUndoStep::Restore>) return "the change to commitment " + value.commitmentId;
            else if constexpr (std::is_same_v<T, CoachUndoStep::Reschedule>) return "the new time of commitment " + value.commitmentId;
            else if constexpr (std::is_same_v<T, CoachUndoStep::Reorder>) return "the new place of commitment " + value.commitmentId;
            else if constexpr (std::is_same_v<T, CoachUndoStep::Delete>) return "the added commitment " + value.commitmentId;
            else if constexpr (std::is_same_v<T, CoachUndoStep::RenameWorkspace>) return "the new name of setup " + value.workspaceId;
            else if constexpr (std::is_same_v<T, CoachUndoStep::ForgetWorkspace>) return "the saved setup " + value.workspaceId;
            else return "keeping " + value.subject + " open for all work";
        },
        step.value);
}

// Each step kind is sent to its inverse action. renameWorkspace and forgetWorkspace answer at
// once, so done is called before this returns.
void AssistantModel::undoStep(const CoachUndoStep& step, std::function<void(bool ok)> done)
{
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, CoachUndoStep::Restore>) {
                actions_.coachWrite(value.commitmentId, CoachWrite{CoachWrite::Restore{value.patch}},
                    [done](CoachWriteResult result) { done(result.ok); });
            } else if constexpr (std::is_same_v<T, CoachUndoStep::Reschedule>) {
                actions_.reschedule(value.commitmentId, value.plannedAt,
                    [done](std::optional<std::string> error, std::optional<std::string>) { done(!error); });
            } else if constexpr (std::is_same_v<T, CoachUndoStep::Reorder>) {
                // No direction is passed, so the commitment goes back to the absolute position it
                // had.
                actions_.reorderCommitment(value.commitmentId, value.position, std::nullopt,
                    [done](std::optional<std::string> error, std::optional<std::int64_t>) { done(!error); });
            } else if constexpr (std::is_same_v<T, CoachUndoStep::Delete>) {
                // Used only to remove a commitment that AddCommitment created.
                actions_.deleteCommitment(value.commitmentId, [done](std::optional<std::string> error) { done(!error); });
            } else if constexpr (std::is_same_v<T, CoachUndoStep::RenameWorkspace>) {
                done(actions_.renameWorkspace(value.workspaceId, value.name).has_value());
            } else if constexpr (std::is_same_v<T, CoachUndoStep::ForgetWorkspace>) {
                done(actions_.forgetWorkspace(value.workspaceId));
            } else {
                // Undoes an always-allow by removing that subject.
                actions_.alwaysRemove(value.subject, [done](bool ok) { done(ok); });
            }
        },
        step.value);
}
