#pragma once

#include "app/wiring/UnitGuard.h"
#include "backend/SupabaseClient.h"
#include "session/StartPreflight.h"
#include "workspace/launch/WorkspacePreflight.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/WorkspaceMemberState.h"
#include "workspace/model/WorkspaceResourceState.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AppSeams;
class BackendWiring;
class DriftWiring;
class FeatureFlags;
class PanelModel;
class SensingWiring;
class SessionWiring;
class WorkspaceWiring;
struct ShellHooks;

// A session's start with its workspace: the preflight read from the
// commitment and the installed applications, the start sheet, and the
// start road's workspace steps (register, prepare, remember, settle). Main
// thread; every hook and late completion holds this unit weakly.
class WorkspaceStartWiring {
public:
    // What a start with a preflight carries to the workspace steps after
    // the server start: the preflight, and the sheet's rows and named
    // workspace when the sheet started it.
    struct Start {
        WorkspacePreflight preflight;
        std::optional<std::vector<WorkspaceResourceState>> states;
        std::optional<NamedWorkspace> workspace;

        std::optional<std::vector<WorkspaceMemberState>> memberStates() const;
    };

    struct Parts {
        BackendWiring& backend;
        SensingWiring& sensing;
        SessionWiring& sessions;
        DriftWiring& drift;
        WorkspaceWiring& workspaces;
        PanelModel& panelModel;
        ShellHooks& shell;
    };

    WorkspaceStartWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts);
    WorkspaceStartWiring(const WorkspaceStartWiring&) = delete;
    WorkspaceStartWiring& operator=(const WorkspaceStartWiring&) = delete;

    // Launch: the start road's workspace steps, then the start sheet's slots.
    void wire();
    void fillActions();

    // The start the road is running for this commitment, if any.
    const Start* startFor(const std::string& commitmentId) const;

private:
    StartPreflight summary(const WorkspacePreflight& preflight) const;
    void resolvePreflight(const std::string& commitmentId, const std::optional<std::string>& preferWorkspaceId,
        std::function<void(std::optional<WorkspacePreflight>)> completion);
    std::optional<WorkspacePreflight> buildPreflight(const std::string& commitmentId, const std::optional<std::string>& preferWorkspaceId,
        const SupabaseClient::CommitmentDetail& detail, std::vector<CatalogApp> catalog, MonoTime startedAt);

    AppSeams& seams_;
    const FeatureFlags& flags_;
    Parts parts_;
    std::optional<Start> start_;
    UnitGuard guard_; // last: its callbacks stop first
};
