#pragma once

#include "records/CatalogApp.h"
#include "records/SessionPreparationDraft.h"
#include "records/WorkspaceMode.h"
#include "workspace/launch/WorkspacePreflight.h"
#include "workspace/launch/WorkspaceTabRef.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/WorkspaceResourceState.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the dashboard gives the session start sheet for one preflight: each
// callback reaches the panel's actions (looked up when it runs) or the
// model's workspace hooks. Start and Cancel are the sheet's two answers;
// the program closes the sheet after either.
struct StartSheetHooks {
    WorkspacePreflight preflight;
    std::function<void(std::optional<WorkspaceMode>, bool remember, const SessionPreparationDraft&,
        const std::vector<WorkspaceResourceState>&, const std::optional<NamedWorkspace>&)> start;
    std::function<void()> cancel;
    std::function<void(std::function<void(std::vector<CatalogApp>, std::optional<WorkspaceTabRef>)>)> loadPicker;
    std::function<void(const std::optional<std::string>& url, const std::string& resourceId)> rememberDestination;
    std::function<void(const NamedWorkspace&)> saveWorkspace;
    std::function<void(const std::string& workspaceId)> forgetWorkspace;
    std::function<bool()> isFirstWorkspace;
    std::function<std::vector<NamedWorkspace>()> listWorkspaces;
    std::function<void()> claimPrepareTip;
    // Whether the main window is in front now: the application active, the
    // window shown and not covered.
    std::function<bool()> inFront;
    // One slot per shown sheet, the same for every build of it (a new text
    // size or look makes the view again): the sheet keeps its state here.
    std::shared_ptr<std::any> kept;
};
