#pragma once

#include "platform/Clock.h"
#include "platform/RawValueTable.h"
#include "records/WorkspaceSubject.h"

#include <string>

// An outside application or site seen during a session that the program
// may ask about. Never stored.
struct WorkspaceCandidate {
    WorkspaceSubject subject;
    std::string label; // how the ask names it
    WallTime firstSeenAt; // in the current stretch
    WallTime lastSeenAt;

    bool operator==(const WorkspaceCandidate&) const = default;
};

// The user's answer to such an ask.
enum class WorkspaceCandidateDecision { justThisSession, addToWorkspace, notForThisWork, dismissed };

namespace WorkspaceCandidateDecisions {

inline constexpr RawValueTable<WorkspaceCandidateDecision, 4> kRaw{{{
    {WorkspaceCandidateDecision::justThisSession, "justThisSession"},
    {WorkspaceCandidateDecision::addToWorkspace, "addToWorkspace"},
    {WorkspaceCandidateDecision::notForThisWork, "notForThisWork"},
    {WorkspaceCandidateDecision::dismissed, "dismissed"},
}}};

} // namespace WorkspaceCandidateDecisions
