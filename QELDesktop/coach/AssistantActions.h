/*
 * Gathers into one struct of std::function slots every request the coach can make: session
 * control, commitment edits, workspace changes, dictation, drift answers and always-allow writes.
 * It also holds the queries the coach reads, such as titles, facts and working state. Most
 * completion aliases put an optional error text ahead of their result. TurnCompletion puts the
 * result first, and SetupCompletion carries only the optional id and name pair. The default bodies
 * answer with kCannotHere, kNothingToEnd, a failed result or nothing.
 */
#pragma once

#include "records/AssistantStreamSink.h"
#include "coach/AssistantTurnResult.h"
#include "coach/AssistantWorkingFacts.h"
#include "coach/CoachFacts.h"
#include "commitments/CoachWrite.h"
#include "interventions/DriftOffer.h"
#include "judgement/AlwaysAllow.h"
#include "records/CoachFinishOutcome.h"
#include "records/CoachLaunchChoice.h"
#include "records/StartOutcome.h"
#include "session/SessionControl.h"
#include "shaping/DayDumpTurn.h"
#include "shaping/ShapedProposal.h"
#include "workspace/model/WorkspaceCandidate.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the coach can ask of the program. The coach model starts with this
// record's defaults, which change nothing and never claim work they did not
// do; the application delegate fills a whole table at launch and writes it
// over the model's in one assignment. Main thread; completions run there,
// at most once, possibly before the slot returns. Slots whose records
// belong to subsystems that are not in the program yet join this table
// with them.
struct AssistantActions {
    // This is the reply text that the default slots pass to their completions. It states that
    // nothing changed, which holds true because the defaults touch no state.
    static constexpr const char* kCannotHere = "This Mac can't do that one yet, so nothing changed.";
    // Only finishWith's default uses this text, in place of kCannotHere.
    static constexpr const char* kNothingToEnd = "No session is running, so there was nothing to end.";

    using ErrorCompletion = std::function<void(std::optional<std::string> error)>;
    using TurnCompletion = std::function<void(std::optional<AssistantTurnResult>, std::optional<std::string> error)>;
    using AddCompletion = std::function<void(std::optional<std::string> error, std::vector<std::string> ids)>;
    using RescheduleCompletion = std::function<void(std::optional<std::string> error, std::optional<std::string> plannedAt)>;
    using ReorderCompletion = std::function<void(std::optional<std::string> error, std::optional<std::int64_t> position)>;
    using SetupCompletion = std::function<void(std::optional<std::pair<std::string, std::string>> idAndName)>;

    // Reports signed out until the delegate's table replaces this one.
    std::function<bool()> signedIn = [] { return false; };
    std::function<std::optional<std::string>()> accountId = [] { return std::nullopt; };
    // The default completes with neither a result nor an error, so a caller has to handle the case
    // where both are empty.
    std::function<void(nlohmann::json turns, std::optional<AssistantStreamSink>, TurnCompletion)> assistantTurn =
        [](nlohmann::json, std::optional<AssistantStreamSink>, TurnCompletion done) { done(std::nullopt, std::nullopt); };
    // Fire-and-forget slots such as this one return nothing and take no completion, so their no-op
    // defaults give the caller no sign that nothing happened.
    std::function<void(SessionControl)> control = [](SessionControl) {};
    std::function<void()> moveDone = [] {};
    std::function<void()> nextMove = [] {};
    std::function<void()> finish = [] {};
    // The default fails with kCannotHere and an empty id list.
    std::function<void(std::vector<ShapedProposal>, std::vector<std::string> itemIds, AddCompletion)> add =
        [](std::vector<ShapedProposal>, std::vector<std::string>, AddCompletion done) { done(kCannotHere, {}); };
    std::function<void(const DayDumpTurn&, bool edited)> publishDump = [](const DayDumpTurn&, bool) {};
    // Never reports a start it did not make.
    std::function<void(const std::string& commitmentId, const std::optional<std::string>& workspaceId, std::optional<CoachLaunchChoice>,
        std::function<void(StartOutcome)>)>
        start = [](const std::string&, const std::optional<std::string>&, std::optional<CoachLaunchChoice>, std::function<void(StartOutcome)> done) {
            // The default start reports StartOutcome::Failed carrying kCannotHere.
            done(StartOutcome{StartOutcome::Failed{kCannotHere}});
        };
    // Like control, these workspace and away slots have no completion, and their defaults do
    // nothing.
    std::function<void(const std::string& commitmentId)> openPrepare = [](const std::string&) {};
    std::function<void(const std::string& entry)> addToWorkspace = [](const std::string&) {};
    std::function<void(const std::string& entry)> removeFromWorkspace = [](const std::string&) {};
    std::function<void()> restoreWorkspace = [] {};
    std::function<void()> stopAway = [] {};
    std::function<void()> resumeAway = [] {};
    std::function<void(WorkspaceCandidateDecision)> answerWorkspaceAsk = [](WorkspaceCandidateDecision) {};
    std::function<void()> stopAskingWorkspace = [] {};
    // A missing plannedAt is passed on as none. The completion hands back an error or the planned
    // time; the default gives the error and no time.
    std::function<void(const std::string& commitmentId, const std::optional<std::string>& plannedAt, RescheduleCompletion)> reschedule =
        [](const std::string&, const std::optional<std::string>&, RescheduleCompletion done) { done(kCannotHere, std::nullopt); };
    // The field and value arrive as plain texts; the slot that is filled in decides what a field
    // name means.
    std::function<void(const std::string& commitmentId, const std::string& field, const std::string& value, ErrorCompletion)> editCommitment =
        [](const std::string&, const std::string&, const std::string&, ErrorCompletion done) { done(kCannotHere); };
    std::function<void()> openWindow = [] {};
    std::function<void()> openDump = [] {};
    std::function<void(std::vector<ShapedProposal>, const std::string& say, std::vector<std::string> observedTools)> handOffCut =
        [](std::vector<ShapedProposal>, const std::string&, std::vector<std::string>) {};
    // The default gives an empty list of titles, and liveTitle below gives none.
    std::function<std::vector<std::string>()> commitmentTitles = [] { return std::vector<std::string>{}; };
    std::function<std::optional<std::string>()> liveTitle = [] { return std::nullopt; };
    // Unlike signedIn and fullControl, this defaults to true, even though the default
    // startDictation reports that nothing started.
    std::function<bool()> liveSpeechAvailable = [] { return true; };
    // The completion gets a started flag and an optional error; the default answers false with no
    // error.
    std::function<void(std::function<void(bool started, std::optional<std::string> error)>)> startDictation =
        [](std::function<void(bool, std::optional<std::string>)> done) { done(false, std::nullopt); };
    // The default completes with neither text nor error, the same empty shape as assistantTurn's
    // default.
    std::function<void(std::function<void(std::optional<std::string> text, std::optional<std::string> error)>)> finishDictation =
        [](std::function<void(std::optional<std::string>, std::optional<std::string>)> done) { done(std::nullopt, std::nullopt); };
    std::function<void()> cancelDictation = [] {};
    // The default refuses with kCannotHere.
    std::function<void(const std::string& commitmentId, ErrorCompletion)> deleteCommitment = [](const std::string&, ErrorCompletion done) {
        done(kCannotHere);
    };
    std::function<std::optional<std::string>(const std::string& commitmentId)> titleForCommitment = [](const std::string&) {
        return std::nullopt;
    };
    // The drift slots report the user's choice, talk and activity, and their defaults do nothing.
    std::function<void(DriftChoice::Kind)> driftChoice = [](DriftChoice::Kind) {};
    std::function<void()> driftTalkBegan = [] {};
    std::function<void()> driftActivity = [] {};
    std::function<void(const std::string& reason)> driftReason = [](const std::string&) {};
    std::function<void(const std::string& reason)> driftAllow = [](const std::string&) {};
    std::function<void(const std::string& reason)> driftRestrict = [](const std::string&) {};
    // None means there is no always-allow offer for that drift choice; the default never offers
    // one.
    std::function<std::optional<AlwaysAllow::Offer>(DriftChoice::Kind)> alwaysOffer = [](DriftChoice::Kind) {
        return std::optional<AlwaysAllow::Offer>();
    };
    // The second argument is the caught application's bundle id, when known.
    std::function<void(const std::string& subject, const std::optional<std::string>& bundleId, bool always,
        std::function<void(AlwaysAllow::WriteResult)>)>
        alwaysWrite = [](const std::string&, const std::optional<std::string>&, bool, std::function<void(AlwaysAllow::WriteResult)> done) {
            // The default hands back AlwaysAllow::WriteResult::failed() and does not attach
            // kCannotHere.
            done(AlwaysAllow::WriteResult::failed());
        };
    // The completion's flag reports whether the removal happened; the default reports false.
    std::function<void(const std::string& subject, std::function<void(bool)>)> alwaysRemove = [](const std::string&, std::function<void(bool)> done) {
        done(false);
    };
    std::function<void(const std::string& commitmentId)> repeatCommitment = [](const std::string&) {};
    // A call may carry a position, a direction, or neither. The completion hands back an error or
    // the resulting position; the default gives kCannotHere and no position.
    std::function<void(const std::string& commitmentId, std::optional<int> position, const std::optional<std::string>& direction, ReorderCompletion)>
        reorderCommitment = [](const std::string&, std::optional<int>, const std::optional<std::string>&, ReorderCompletion done) {
            done(kCannotHere, std::nullopt);
        };
    // Defaults to false.
    std::function<bool()> fullControl = [] { return false; };
    // The default hands back CoachWriteResult::failed with kCannotHere.
    std::function<void(const std::string& commitmentId, const CoachWrite&, std::function<void(CoachWriteResult)>)> coachWrite =
        [](const std::string&, const CoachWrite&, std::function<void(CoachWriteResult)> done) { done(CoachWriteResult::failed(kCannotHere)); };
    // None means there are no facts for that commitment.
    std::function<std::optional<CoachFacts>(const std::string& commitmentId)> commitmentFacts = [](const std::string&) {
        return std::optional<CoachFacts>();
    };
    // Ending a session with no table installed reports kNothingToEnd, not kCannotHere.
    std::function<void(CoachFinishOutcome, ErrorCompletion)> finishWith = [](CoachFinishOutcome, ErrorCompletion done) { done(kNothingToEnd); };
    std::function<void(const std::string& reason)> pauseWith = [](const std::string&) {};
    // These workspace queries answer synchronously: the default name is none, and forgetting
    // reports false.
    std::function<std::optional<std::string>(const std::string& workspaceId)> workspaceName = [](const std::string&) { return std::nullopt; };
    // Answers the saved setup's id and name, or none; the program reads its
    // application list off the main thread first, so the answer may come later.
    std::function<void(const std::optional<std::string>& name, const std::vector<std::string>& apps, const std::vector<std::string>& sites,
        SetupCompletion)>
        createWorkspace = [](const std::optional<std::string>&, const std::vector<std::string>&, const std::vector<std::string>&, SetupCompletion done) {
            done(std::nullopt);
        };
    // The default answers none synchronously.
    std::function<std::optional<std::string>(const std::string& workspaceId, const std::string& name)> renameWorkspace =
        [](const std::string&, const std::string&) { return std::nullopt; };
    std::function<bool(const std::string& workspaceId)> forgetWorkspace = [](const std::string&) { return false; };
    // Receives the results for the turn with the given id; the default drops them.
    std::function<void(const std::string& turnId, const nlohmann::json& results)> reportResults = [](const std::string&, const nlohmann::json&) {};
    // The default hands back default-constructed AssistantWorkingFacts.
    std::function<AssistantWorkingFacts()> working = [] { return AssistantWorkingFacts{}; };
};
