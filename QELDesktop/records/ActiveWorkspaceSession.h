#pragma once

#include "platform/Clock.h"
#include "platform/RawValueTable.h"
#include "records/HiddenApp.h"
#include "records/MinimizedBrowserWindow.h"
#include "records/OwnedBrowserWindow.h"
#include "records/WorkspaceMode.h"
#include "records/WorkspaceSubject.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// The live workspace of a running session: what was planned and opened,
// what the program launched, hid and minimised, which browser windows it
// owns, and what the user added or rejected. Saved before anything opens,
// so a later restore (also by a later run) can put the machine back.
struct ActiveWorkspaceSession {
    enum class State { preparing, active, restoring, restored, degraded };

    std::int64_t version = 1;
    std::string launchAttemptId; // a new upper-case UUID per preparation or registration
    std::optional<std::string> sessionId;
    std::string commitmentId;
    WorkspaceMode mode = WorkspaceMode::launch;
    State state = State::active;
    WallTime startedAt;
    std::vector<WorkspaceSubject> plannedSubjects;
    std::vector<std::string> openedHostKeys;
    std::vector<WorkspaceSubject> sessionAddedSubjects;
    std::vector<WorkspaceSubject> rejectedSubjects;
    std::vector<HiddenApp> hiddenApps;
    std::vector<std::string> appsLaunchedByZelkor; // bundle ids
    std::optional<std::string> previousFrontmostBundleId;
    std::vector<OwnedBrowserWindow> ownedWindows;
    std::vector<MinimizedBrowserWindow> minimizedWindows;
    std::vector<WorkspaceSubject> askedSubjects;
    std::int64_t proactivePromptCount = 0;
    std::optional<WallTime> lastPromptAt;
    std::optional<WallTime> keptAt; // set while kept for the rest of the day

    bool operator==(const ActiveWorkspaceSession&) const = default;

    // The subjects added during the session that were not rejected, in
    // their order, repeats kept.
    std::vector<WorkspaceSubject> effectiveAdditions() const;
};

namespace ActiveWorkspaceStates {

inline constexpr RawValueTable<ActiveWorkspaceSession::State, 5> kRaw{{{
    {ActiveWorkspaceSession::State::preparing, "preparing"},
    {ActiveWorkspaceSession::State::active, "active"},
    {ActiveWorkspaceSession::State::restoring, "restoring"},
    {ActiveWorkspaceSession::State::restored, "restored"},
    {ActiveWorkspaceSession::State::degraded, "degraded"},
}}};

} // namespace ActiveWorkspaceStates

// Every list and `proactivePromptCount` are required; the four optional
// fields are written only when set.
void to_json(nlohmann::json& json, const ActiveWorkspaceSession& session);
void from_json(const nlohmann::json& json, ActiveWorkspaceSession& session);
