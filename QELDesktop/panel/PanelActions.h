#pragma once

#include "backend/SupabaseClient.h"
#include "drift/StuckFlow.h"
#include "judgement/AlwaysAllow.h"
#include "panel/SettingsTab.h"
#include "records/CatalogApp.h"
#include "records/FirstSession.h"
#include "records/SessionPreparationDraft.h"
#include "records/SummonGesture.h"
#include "records/WorkspaceLaunchResource.h"
#include "records/WorkspaceMode.h"
#include "session/SessionControl.h"
#include "shaping/ShapingMoves.h"
#include "store/Correctable.h"
#include "workspace/launch/WorkspacePreflight.h"
#include "workspace/launch/WorkspaceTabRef.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/WorkspaceCandidate.h"
#include "workspace/model/WorkspaceResourceState.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the main window and the status menu can ask of the program. Filled
// once by the application delegate at launch; until then a slot is empty
// and a caller does nothing, except the slots the panel model or the
// shaping views call unconditionally, which answer at once with their
// neutral value. Slots run on the main thread; their completions do too.
// `pickFirstSessionTime` takes the picked time as a time, and
// `reorderCommitment` a signed direction (-1 up, 1 down).
struct PanelActions : StuckMoves, ShapingMoves {
    using ErrorCompletion = std::function<void(std::optional<std::string> error)>;

    std::function<void()> enableDetection;
    std::function<void()> togglePause;
    std::function<void()> toggleAuth;
    std::function<void()> openWindow;
    std::function<void(std::optional<SettingsTab>)> openSettings;
    std::function<void()> dismissPhoneInvite;
    std::function<void()> quit;
    std::function<void(SessionControl)> sessionControl;
    std::function<void(bool)> answerStall;
    std::function<void(int minutes)> extendSession;
    std::function<void(const std::string& subject, const std::optional<std::string>& pageKey)> revokeMute;
    std::function<void(const Correctable&)> correctForeground;
    std::function<void(const Correctable&)> undoCorrection;
    std::function<void(const std::string& commitmentId)> startSession;
    std::function<void(const std::optional<std::string>& url, const std::string& resourceId, const std::string& commitmentId)> rememberWorkspaceDestination;
    std::function<bool()> isFirstWorkspace;
    std::function<void()> cancelWorkspaceStart;
    std::function<void()> restoreWorkspace;
    std::function<void()> keepWorkspace;
    std::function<void()> restoreKeptWorkspace;
    std::function<void(bool)> addCurrentToWorkspace;
    std::function<void()> rejectCurrentForWorkspace;
    std::function<void()> stopAskingWorkspace;
    // The start sheet's start: the preflight it showed, the chosen mode
    // (remembered for the commitment when asked), its draft, its rows and
    // the named workspace it used.
    std::function<void(const WorkspacePreflight&, std::optional<WorkspaceMode>, bool remember, const SessionPreparationDraft&,
        const std::vector<WorkspaceResourceState>&, const std::optional<NamedWorkspace>&)> startWorkspace;
    // The installed apps and the browser tab in front, for the pickers.
    std::function<void(std::function<void(std::vector<CatalogApp>, std::optional<WorkspaceTabRef>)>)> workspacePicker;
    std::function<void(WorkspaceCandidateDecision)> answerWorkspaceQuestion;
    std::function<void()> finishSession;
    std::function<void()> summonCoach;
    // Marks the standing move done (its id when it has one, and its text);
    // the answer is the line to show.
    std::function<void(const std::optional<std::string>& moveId, const std::string& text, std::function<void(std::optional<std::string>)>)> completeMove =
        [](const std::optional<std::string>&, const std::string&, std::function<void(std::optional<std::string>)> completion) { completion(std::nullopt); };
    std::function<void(std::function<void(std::optional<std::string>)>)> askNextMove;
    std::function<void(const std::string& commitmentId)> repeatCommitment;
    std::function<void(const std::string& commitmentId)> setAsideCommitment;
    std::function<void(const std::string& commitmentId)> putBackCommitment;
    std::function<void(const std::string& commitmentId, std::optional<int> position, std::optional<int> direction)> reorderCommitment;
    // The witness's name as typed and the commitment's title; completes with
    // the sentence to show, none once the share picker opened.
    std::function<void(const std::string& name, const std::optional<std::string>& title, std::function<void(std::optional<std::string>)>)> witnessInvite;
    std::function<void(std::function<void(std::vector<SupabaseClient::WitnessLinkRow>)>)> witnessList;
    std::function<void(const std::string& linkId, std::function<void(bool)>)> witnessRevoke;
    std::function<void(const std::string& commitmentId, const std::map<std::string, std::string>& fields, ErrorCompletion)> saveCommitment;
    std::function<void(const std::string& commitmentId, ErrorCompletion)> deleteCommitment;
    std::function<void(bool)> setNotifications;
    std::function<void(bool)> setBlocking;
    std::function<void(bool)> setTrackScope;
    std::function<void(bool)> setWorkspace;
    std::function<void(bool)> setReadWindowText;
    std::function<void(bool)> setSound;
    std::function<void(bool)> setHotkey;
    std::function<void(SummonGesture)> setSummonGesture;
    std::function<void()> trySummon;
    std::function<void(const std::string& commitmentId, WallTime picked, ErrorCompletion)> pickFirstSessionTime;
    std::function<bool(FirstSession::Hint)> claimHint;
    // The user's always-allow list: none when it could not be read; a
    // removal answers true when the backend confirmed it.
    std::function<void(std::function<void(std::optional<std::vector<AlwaysAllow::Row>>)>)> alwaysList;
    std::function<void(const std::string& subject, std::function<void(bool)>)> alwaysRemove;
};
