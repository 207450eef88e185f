#pragma once

#include "records/WorkspaceLaunchResource.h"
#include "records/WorkspaceMode.h"
#include "records/WorkspaceSubject.h"
#include "workspace/launch/JustUsedApp.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/WorkspaceMemberState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a session start would open and ask: built by the coordinator, then
// adjusted by the start flow (the fields it sets say so).
struct WorkspacePreflight {
    std::string commitmentId;
    std::string title;
    std::vector<WorkspaceLaunchResource> resources;
    std::vector<WorkspaceMemberState> states; // one per resource, same order
    bool canHide = true;      // start flow
    bool canOwnWindow = true; // start flow
    std::optional<WorkspaceMode> preferredMode;
    std::string semanticFingerprint;
    std::optional<NamedWorkspace> workspace;
    std::vector<WorkspaceSubject> ownSubjects; // a set: no repeats
    bool willDiscoverWorkspace = false;
    std::string definitionOfDone;
    std::string minimumProgress;
    std::optional<std::string> firstAction;
    std::optional<std::int64_t> plannedMinutes;
    bool preparesSession = false; // start flow
    bool firstSession = false;    // start flow
    bool prepareTip = false;      // start flow
    std::optional<JustUsedApp> justUsed; // start flow: offered in the sheet

    bool operator==(const WorkspacePreflight&) const = default;

    // The states, or with none, each resource's own readiness judged
    // without a catalogue.
    std::vector<WorkspaceMemberState> effectiveStates(const WorkspaceMemberRules& rules) const;
    // The effective states that are ready or open as a site.
    std::vector<WorkspaceMemberState> launchable(const WorkspaceMemberRules& rules) const;
    bool worthPreparing(const WorkspaceMemberRules& rules) const;
    // The commitment's planned minutes as the server keeps them, as text:
    // an optional sign, then decimal digits only, within 64 bits.
    static std::optional<std::int64_t> minutesOf(const std::optional<std::string>& text);

    bool needsAttention() const { return definitionOfDone.empty() || minimumProgress.empty(); }
};
