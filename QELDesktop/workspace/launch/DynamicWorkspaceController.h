#pragma once

#include "platform/Clock.h"
#include "platform/Signal.h"
#include "records/ActiveWorkspaceSession.h"
#include "records/WorkspaceSubject.h"
#include "session/SessionChangeHub.h"
#include "workspace/model/WorkspaceAddOutcome.h"
#include "workspace/model/WorkspaceCandidate.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class WorkspaceRecipeStore;

// The in-session memory of what belongs to the work: the live workspace
// record of the session, changed by adds (for this session or for good),
// rejections and the answers to the question "is this part of the work?",
// and written to workspace-active.json after every change. It never opens,
// hides or restores anything.
//
// Every change runs in one order: build the changed copy, publish it,
// save it, `onChange`, then the named hook. Without a record nothing
// changes, except `attachToSession`, which makes one.
//
// Main thread only. One per process, kept for its life; hooks are filled
// by the delegate and hold it weakly. `writeDurable`'s completion may come
// later and only reports the outcome.
class DynamicWorkspaceController final : public SessionChangeHub::DynamicWorkspaceController {
public:
    using Done = std::function<void(WorkspaceAddOutcome)>;

    // The record is the one the store holds from an earlier run, if any.
    DynamicWorkspaceController(const WorkspaceRecipeStore& store, const Clock& clock);

    std::function<void()> onChange;
    std::function<void(const WorkspaceSubject&)> onAllowanceChanged;
    // Saves entries into the commitment's workspace for next time.
    std::function<void(const std::string& commitmentId, const std::vector<std::string>& entries, std::function<void(bool)> done)>
        writeDurable;
    std::function<void(const std::string& commitmentId, const std::string& subjectKey)> restrictForCommitment;

    // ---- Published values
    const std::optional<ActiveWorkspaceSession>& active() const { return active_; }
    // The delegate copies the launch coordinator's record in (and runs
    // `onChange` itself); nothing is saved here.
    void setActive(std::optional<ActiveWorkspaceSession> record);
    const std::optional<WorkspaceCandidate>& question() const { return question_; }
    // Clears the open question without any hook (the drift monitor's
    // clear-ask).
    void clearQuestion();
    // Fires after `active` or `question` changed.
    [[nodiscard]] Subscription onPublished(std::function<void()> handler) { return published_.subscribe(std::move(handler)); }

    // The foreground subject the suggestion step is timing; only held here.
    std::optional<WorkspaceCandidate> watching;

    // SessionChangeHub::DynamicWorkspaceController
    // A record for the live session's commitment: kept when it is already
    // that commitment's, else a fresh one that carries over what an older
    // record still has to put back.
    void attachToSession(const std::string& sessionId, const std::string& commitmentId) override;
    // Drops a launch-mode record with nothing to put back.
    void detachIfUnprepared() override;

    bool isAlreadyPresent(const WorkspaceSubject& subject) const;
    // The keys of the effective additions, in order.
    std::vector<std::string> sessionAllowances() const;

    WorkspaceAddOutcome addForSession(const WorkspaceSubject& subject, const std::string& label);
    void addDurably(const WorkspaceSubject& subject, const std::string& entry, const std::string& label,
        const std::string& commitmentId, const Done& done);
    void reject(const WorkspaceSubject& subject, const std::string& commitmentId);
    // Spends the question budget for the rest of the session.
    void stopAsking();
    // Puts the candidate up as the question; the suggestion rules decided
    // it may be asked.
    void ask(const WorkspaceCandidate& candidate, WallTime now);
    // Applies the user's answer to the open question; with none open it
    // completes with `unchanged`.
    void answer(WorkspaceCandidateDecision decision, const std::string& commitmentId, const Done& done);

private:
    void commit(ActiveWorkspaceSession record);

    const WorkspaceRecipeStore& store_;
    const Clock& clock_;
    std::optional<ActiveWorkspaceSession> active_;
    std::optional<WorkspaceCandidate> question_;
    Signal<> published_;
};
