#pragma once

#include "coach/AssistantWorkingFacts.h"
#include "coach/CoachFinishOutcome.h"
#include "judgement/AlwaysAllow.h"
#include "session/SessionControl.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the coach can ask of the program. The coach model starts with this
// record's empty slots; the application delegate replaces it once at
// launch. Main thread; completions run there. Slots whose records belong
// to subsystems that are not in the program yet join this table with them.
struct AssistantActions {
    using ErrorCompletion = std::function<void(std::optional<std::string> error)>;

    std::function<bool()> signedIn;
    std::function<std::optional<std::string>()> accountId;
    std::function<void(SessionControl)> control;
    std::function<void()> moveDone;
    std::function<void()> nextMove;
    std::function<void()> finish;
    std::function<void(const std::string& commitmentId)> openPrepare;
    std::function<void(const std::string& subject)> addToWorkspace;
    std::function<void(const std::string& subject)> removeFromWorkspace;
    std::function<void()> restoreWorkspace;
    std::function<void()> stopAway;
    std::function<void()> resumeAway;
    std::function<void()> stopAskingWorkspace;
    std::function<void(const std::string& commitmentId, const std::string& field, const std::string& value, ErrorCompletion)> editCommitment;
    std::function<void()> openWindow;
    std::function<void()> openDump;
    std::function<std::vector<std::string>()> commitmentTitles;
    std::function<std::optional<std::string>()> liveTitle;
    std::function<bool()> liveSpeechAvailable;
    std::function<void(std::function<void(bool started, std::optional<std::string> error)>)> startDictation;
    std::function<void(std::function<void(std::optional<std::string> text, std::optional<std::string> error)>)> finishDictation;
    std::function<void()> cancelDictation;
    std::function<void(const std::string& commitmentId, ErrorCompletion)> deleteCommitment;
    std::function<std::optional<std::string>(const std::string& commitmentId)> titleForCommitment;
    std::function<void()> driftTalkBegan;
    std::function<void()> driftActivity;
    std::function<void(const std::string& reason)> driftReason;
    std::function<void(const std::string& subject)> driftAllow;
    std::function<void(const std::string& subject)> driftRestrict;
    std::function<void(const std::string& commitmentId)> repeatCommitment;
    std::function<void(const std::string& commitmentId, std::optional<int> position, std::optional<int> direction, std::function<void()>)> reorderCommitment;
    std::function<bool()> fullControl;
    std::function<void(CoachFinishOutcome, std::function<void(std::optional<std::string>)>)> finishWith;
    std::function<void(const std::string& reason)> pauseWith;
    std::function<std::optional<std::string>(const std::string& workspaceId)> workspaceName;
    std::function<std::optional<std::pair<std::string, std::string>>(const std::optional<std::string>& name, const std::vector<std::string>&, const std::vector<std::string>&)> createWorkspace;
    std::function<std::optional<std::string>(const std::string& workspaceId, const std::string& name)> renameWorkspace;
    std::function<bool(const std::string& workspaceId)> forgetWorkspace;
    std::function<AssistantWorkingFacts()> working;
    // Puts a subject on the always-allow list, or records that the user
    // declined it; and takes one off again (the panel's removal).
    std::function<void(const std::string& subject, const std::optional<std::string>& bundle, bool allowed,
        std::function<void(AlwaysAllow::WriteResult)>)> alwaysWrite;
    std::function<void(const std::string& subject, std::function<void(bool)>)> alwaysRemove;
};
