#pragma once

#include "app/wiring/UnitGuard.h"
#include "panel/PanelModel.h"
#include "platform/TimerHandle.h"
#include "records/CatalogApp.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AppSeams;
struct AssistantActions;
class BackendWiring;
class BrowserAutomation;
class CoachWiring;
class DriftWiring;
class DynamicWorkspaceController;
class FeatureFlags;
class JudgementWiring;
class KitWiring;
class SensingWiring;
class SerialQueue;
class SessionWiring;
class WorkspaceLaunchCoordinator;
class WorkspaceRecipeStore;
class WorkspaceResolverRules;
class WorkspaceWaitOverlay;
struct ShellHooks;

// The workspaces: the recipe store and the rules, the launch coordinator
// and the in-session controller over them, and the wait overlay. At launch
// it publishes the coordinator's state on the main window, folds duplicate
// workspaces once and fills the coach's named workspaces' slots. Main
// thread; every hook and late completion holds this unit weakly.
class WorkspaceWiring {
public:
    struct Parts {
        BackendWiring& backend;
        SensingWiring& sensing;
        SessionWiring& sessions;
        CoachWiring& coach;
        JudgementWiring& judgement;
        KitWiring& kit;
        DriftWiring& drift;
        PanelModel& panelModel;
        AssistantActions& assistantActions;
        ShellHooks& shell;
    };

    WorkspaceWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts);
    ~WorkspaceWiring();
    WorkspaceWiring(const WorkspaceWiring&) = delete;
    WorkspaceWiring& operator=(const WorkspaceWiring&) = delete;

    // Launch: the main window's workspace list, the coordinator's hooks;
    // once every workspace unit is wired, the one-time fold and the repair
    // of site keys; the slots.
    void wirePanelHooks();
    void wire();
    void tidyAtLaunch();
    void fillActions();

    // The installed applications, read off the main thread (the catalogue
    // reads folders of desktop entries); `done` runs on the main queue, and
    // not at all once this unit is gone.
    void readCatalog(std::function<void(std::vector<CatalogApp>)> done);
    // Publishes the live workspace on the main window.
    void mirrorState();
    // A short note on the main window, told again once it has run out.
    void showNote(std::string note);

    // The store, the rules, the work queues and the browser control before
    // the coordinator that uses them.
    const std::unique_ptr<WorkspaceRecipeStore> store;
    const std::unique_ptr<WorkspaceResolverRules> rules;
    std::unique_ptr<SerialQueue> ownWork;      // none when the seams bring one
    std::unique_ptr<SerialQueue> catalogReads; // likewise
    const std::unique_ptr<BrowserAutomation> browserAutomation;
    const std::shared_ptr<WorkspaceLaunchCoordinator> coordinator;
    const std::unique_ptr<DynamicWorkspaceController> dynamic;
    const std::unique_ptr<WorkspaceWaitOverlay> wait;

private:
    void coordinatorChanged();
    void foldDuplicatesOnce();
    // Saved only when some entry gave a resource; answers the id and the
    // name the coach then says.
    std::optional<std::pair<std::string, std::string>> coachCreate(const std::optional<std::string>& name,
        const std::vector<std::string>& entries, const std::vector<CatalogApp>& catalog);

    AppSeams& seams_;
    const FeatureFlags& flags_;
    Parts parts_;
    TimerHandle noteTimer_; // a member: dies with this unit, so its work may capture `this`
    UnitGuard guard_; // last: its callbacks stop first
};
