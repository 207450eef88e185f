/*
 * Builds one WorkspaceLaunchCoordinator wired to fakes, with members declared in dependency order
 * so each is constructed after everything it takes by reference. The store needs the folder and
 * queue, flags need defaults, latency needs the inline queue and the main queue, the browser
 * automation needs windows, pause and trace, and the coordinator needs all of them. plan, prepare
 * and restore wrap coordinator calls; prepare and restore run the virtual queue until idle and
 * return what their completion delivered. changes and dids collect the coordinator's hooks for
 * assertions.
 */
#pragma once

#include "FakeBrowserCatalog.h"
#include "FakeBrowserWindows.h"
#include "FakeUserDefaults.h"
#include "FakeWorkspaceMemberRules.h"
#include "FakeWorkspaceSystem.h"
#include "InlineSerialQueue.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "store/FeatureFlags.h"
#include "store/Latency.h"
#include "workspace/launch/BrowserAutomation.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <memory>
#include <vector>

// A coordinator on fakes of its three seams. The work queue runs inline;
// its results come back through the virtual main queue (`settle`). Every
// pause is written down and moves the fake desktop's time.
class CoordinatorRig {
public:
    TestMainQueue queue;
    TempFolder folder;
    WorkspaceRecipeStore store{folder.path(), queue};
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    InlineSerialQueue inlineQueue;
    Latency latency{inlineQueue, queue, {}};
    WorkspaceTrace trace{queue, std::nullopt};
    FakeWorkspaceSystem system;
    FakeBrowserWindows windows;
    FakeBrowserCatalog browsers;
    FakeWorkspaceMemberRules rules;
    std::vector<double> pauses;
    WorkspaceLaunchCoordinator::Pause pause = [this](Seconds s) {
        pauses.push_back(s.count());
        system.elapsed += s;
    };
    BrowserAutomation browser{windows, queue, pause, trace};
    InlineSerialQueue work;
    // The main queue is passed three times in Parts, and the same pause callback is shared with
    // the browser automation, so both sets of pauses land in one list.
    std::shared_ptr<WorkspaceLaunchCoordinator> coordinator = std::make_shared<WorkspaceLaunchCoordinator>(
        WorkspaceLaunchCoordinator::Parts{system, browser, browsers, store, rules, flags, latency, trace, queue, work, queue, pause});
    int changes = 0;
    std::vector<std::pair<ZelkorDid::Kind, std::optional<std::string>>> dids;

    // The hooks count every change and keep each reported kind with its detail, in order.
    CoordinatorRig()
    {
        coordinator->onChange = [this] { ++changes; };
        coordinator->onDid = [this](ZelkorDid::Kind kind, const std::optional<std::string>& detail) { dids.emplace_back(kind, detail); };
    }

    // Uses the fake system's installed apps as the catalog and allows an empty app and site list,
    // so any combination can be planned; the preflight result is dereferenced without a check.
    WorkspacePreflight plan(std::vector<std::string> apps, std::vector<std::string> sites, const std::string& commitment = "c1")
    {
        WorkspaceLaunchCoordinator::PreflightRequest request;
        request.commitmentId = commitment;
        request.title = "Write";
        request.apps = std::move(apps);
        request.sites = std::move(sites);
        request.catalog = system.installedApps();
        request.allowEmptyWorkspace = true;
        return *coordinator->preflight(request);
    }

    WorkspacePrepareResult prepare(const WorkspacePreflight& preflight, WorkspaceMode mode)
    {
        std::optional<WorkspacePrepareResult> result;
        // The session id is fixed at "s1"; if the completion never runs, a default result is
        // returned.
        coordinator->prepare(preflight, "s1", mode, std::nullopt, [&](const WorkspacePrepareResult& r) { result = r; });
        queue.runUntilIdle();
        return result.value_or(WorkspacePrepareResult{});
    }

    WorkspaceLaunchCoordinator::RestoreCounts restore()
    {
        // The -1 values show that the completion never ran.
        WorkspaceLaunchCoordinator::RestoreCounts counts{-1, -1, -1, -1};
        coordinator->restore([&](WorkspaceLaunchCoordinator::RestoreCounts c) { counts = c; });
        queue.runUntilIdle();
        return counts;
    }
};
