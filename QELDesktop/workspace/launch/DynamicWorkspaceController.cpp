/*
 * Keeps the live workspace record for the session and the one open question, and changes them on
 * session attach and detach, adds, rejections and answers. Each change builds a copy of the record
 * and passes it to commit, which replaces the held record, notifies subscribers, saves to the
 * store and runs onChange; the caller's own hook follows. setActive and clearQuestion only
 * publish, without saving or running hooks. answer completes done itself in every branch except
 * the durable add, where the completion comes from writeDurable.
 */
#include "workspace/launch/DynamicWorkspaceController.h"

#include "judgement/Distractor.h"
#include "platform/Uuid.h"
#include "workspace/launch/WorkspaceRecipeStore.h"

#include <algorithm>

namespace {

bool holds(const std::vector<WorkspaceSubject>& list, const WorkspaceSubject& subject)
{
    return std::find(list.begin(), list.end(), subject) != list.end();
}

void removeAll(std::vector<WorkspaceSubject>& list, const WorkspaceSubject& subject)
{
    list.erase(std::remove(list.begin(), list.end(), subject), list.end());
}

bool hasSomethingToPutBack(const ActiveWorkspaceSession& record)
{
    return !record.hiddenApps.empty() || !record.ownedWindows.empty() || !record.minimizedWindows.empty();
}

} // namespace

// The record saved by an earlier run, if any, is held from the start without being published.
DynamicWorkspaceController::DynamicWorkspaceController(const WorkspaceRecipeStore& store, const Clock& clock)
    : store_(store), clock_(clock), active_(store.loadActive())
{
}

void DynamicWorkspaceController::setActive(std::optional<ActiveWorkspaceSession> record)
{
    // An equal record neither replaces the held one nor notifies.
    if (active_ == record) return;
    active_ = std::move(record);
    published_.notify();
}

void DynamicWorkspaceController::clearQuestion()
{
    if (!question_) return;
    question_.reset();
    published_.notify();
}

// Every saving change goes through here with a fully built record, so listeners see one consistent
// update.
void DynamicWorkspaceController::commit(ActiveWorkspaceSession record)
{
    active_ = std::move(record);
    published_.notify();
    store_.saveActive(*active_); // a failed write is the store's to report; the change stands
    if (onChange) onChange();
}

void DynamicWorkspaceController::attachToSession(const std::string& sessionId, const std::string& commitmentId)
{
    if (commitmentId.empty()) return;
    // Attaching again to the same commitment keeps the record, along with its additions,
    // rejections and prompt count.
    if (active_ && active_->commitmentId == commitmentId) return;

    ActiveWorkspaceSession fresh;
    fresh.version = 1;
    // Each attach gets a new launch attempt id; sessionId stays unset when it is empty.
    fresh.launchAttemptId = Uuid::random();
    if (!sessionId.empty()) fresh.sessionId = sessionId;
    fresh.commitmentId = commitmentId;
    fresh.mode = WorkspaceMode::launch;
    fresh.state = ActiveWorkspaceSession::State::active;
    fresh.startedAt = clock_.now();
    // An older record may still hold what an earlier session hid, opened or
    // minimised; keeping it keeps that restorable.
    if (active_ && hasSomethingToPutBack(*active_)) {
        fresh.hiddenApps = active_->hiddenApps;
        fresh.ownedWindows = active_->ownedWindows;
        fresh.minimizedWindows = active_->minimizedWindows;
        fresh.appsLaunchedByZelkor = active_->appsLaunchedByZelkor;
        fresh.previousFrontmostBundleId = active_->previousFrontmostBundleId;
    }
    commit(std::move(fresh));
}

void DynamicWorkspaceController::detachIfUnprepared()
{
    if (!active_ || active_->mode != WorkspaceMode::launch) return;
    // A record that still has apps or windows to put back, or planned subjects, is kept, so
    // restoring stays possible.
    if (hasSomethingToPutBack(*active_) || !active_->plannedSubjects.empty()) return;
    active_.reset();
    published_.notify();
    // Unlike a commit, this clears the store instead of writing to it; the open question is left
    // as it is.
    store_.clearActive();
    if (onChange) onChange();
}

bool DynamicWorkspaceController::isAlreadyPresent(const WorkspaceSubject& subject) const
{
    if (!active_) return false;
    const auto& opened = active_->openedHostKeys;
    // A subject counts as present when its key was opened, or when it equals a planned subject or
    // an effective addition.
    if (std::find(opened.begin(), opened.end(), subject.key) != opened.end()) return true;
    return holds(active_->plannedSubjects, subject) || holds(active_->effectiveAdditions(), subject);
}

std::vector<std::string> DynamicWorkspaceController::sessionAllowances() const
{
    std::vector<std::string> keys;
    if (!active_) return keys;
    for (const auto& subject : active_->effectiveAdditions()) keys.push_back(subject.key);
    return keys;
}

WorkspaceAddOutcome DynamicWorkspaceController::addForSession(const WorkspaceSubject& subject, const std::string&)
{
    // Without a record, or for a subject already present, nothing is committed and no hook runs.
    if (!active_ || isAlreadyPresent(subject)) return WorkspaceAddOutcome::unchanged();
    auto record = *active_;
    // Any rejection of the same subject is lifted, so adding after rejecting undoes the rejection.
    // The label is not used.
    removeAll(record.rejectedSubjects, subject);
    record.sessionAddedSubjects.push_back(subject);
    commit(std::move(record));
    // The allowance hook runs after the commit, so it sees the new record.
    if (onAllowanceChanged) onAllowanceChanged(subject);
    return WorkspaceAddOutcome::counted();
}

void DynamicWorkspaceController::addDurably(const WorkspaceSubject& subject, const std::string& entry,
    const std::string& label, const std::string& commitmentId, const Done& done)
{
    if (subject.kind == WorkspaceSubject::Kind::website) {
        // Websites with a universal risk label are refused before anything is added.
        if (auto risk = Distractor::universalRiskLabel(subject.key)) {
            done(WorkspaceAddOutcome::blocked(std::move(*risk)));
            return;
        }
    }
    if (isAlreadyPresent(subject)) {
        done(WorkspaceAddOutcome::unchanged());
        return;
    }
    // The session add happens before, and regardless of, the durable write. A missing or failed
    // write still leaves the subject allowed for this session.
    addForSession(subject, label);
    if (!writeDurable) {
        done(WorkspaceAddOutcome::notSaved());
        return;
    }
    // done is captured by copy, so the caller's callback may go out of scope before the write
    // completes.
    writeDurable(commitmentId, {entry}, [done](bool saved) {
        done(saved ? WorkspaceAddOutcome::saved() : WorkspaceAddOutcome::notSaved());
    });
}

void DynamicWorkspaceController::reject(const WorkspaceSubject& subject, const std::string& commitmentId)
{
    if (!active_) return;
    auto record = *active_;
    removeAll(record.sessionAddedSubjects, subject);
    if (!holds(record.rejectedSubjects, subject)) record.rejectedSubjects.push_back(subject);
    // The fallback commitment is read before the record is moved into commit.
    const std::string commitment = commitmentId.empty() ? record.commitmentId : commitmentId;
    commit(std::move(record));
    // The restrict hook gets the subject key only when some commitment id is known.
    if (!commitment.empty() && restrictForCommitment) restrictForCommitment(commitment, subject.key);
    if (onAllowanceChanged) onAllowanceChanged(subject);
}

void DynamicWorkspaceController::stopAsking()
{
    if (!active_) return;
    auto record = *active_;
    record.proactivePromptCount = 2;
    // The question is cleared inside the same commit, so one notification covers both changes.
    question_.reset();
    commit(std::move(record));
}

void DynamicWorkspaceController::ask(const WorkspaceCandidate& candidate, WallTime now)
{
    if (!active_) return;
    auto record = *active_;
    record.askedSubjects.push_back(candidate.subject);
    record.proactivePromptCount += 1;
    record.lastPromptAt = now;
    // The question is set before commit, so a single publish shows it together with the updated
    // count.
    question_ = candidate;
    commit(std::move(record));
}

void DynamicWorkspaceController::answer(WorkspaceCandidateDecision decision, const std::string& commitmentId, const Done& done)
{
    if (!question_) {
        // Nothing is open (answered twice, or cleared meanwhile): the caller
        // still hears back, so it never waits.
        done(WorkspaceAddOutcome::unchanged());
        return;
    }
    // The question is copied, cleared and published before the decision is applied, so a second
    // answer arriving from a callback finds nothing open.
    const WorkspaceCandidate candidate = *question_;
    question_.reset();
    published_.notify();
    switch (decision) {
    // addForSession's outcome passes through, which is unchanged when the subject was already
    // present or there is no record.
    case WorkspaceCandidateDecision::justThisSession: done(addForSession(candidate.subject, candidate.label)); return;
    case WorkspaceCandidateDecision::addToWorkspace:
        // The subject's key serves as the durable entry.
        addDurably(candidate.subject, candidate.subject.key, candidate.label, commitmentId, done);
        return;
    case WorkspaceCandidateDecision::notForThisWork:
        reject(candidate.subject, commitmentId);
        done(WorkspaceAddOutcome::unchanged());
        return;
    // A dismissal records nothing more; the subject stays in the asked list from ask.
    case WorkspaceCandidateDecision::dismissed: done(WorkspaceAddOutcome::unchanged()); return;
    }
}
