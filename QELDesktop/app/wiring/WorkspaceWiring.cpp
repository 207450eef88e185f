/*
 * Owns the workspace objects (recipe store, resolver rules, browser automation, launch
 * coordinator, dynamic controller and wait overlay) and links them to the drift monitor, the panel
 * and the coach. Background work runs on the injected seam queue when one is given, otherwise on
 * two serial queues made here, one for the coordinator and one for catalog reads; catalog results
 * come back on the main queue. Each coordinator change moves the wait overlay, carries the
 * controller's per-launch choices into the new record, hands it to the controller and republishes
 * the panel's live state through mirrorState. Closures hold the unit through guard_ or a weak
 * alive handle.
 */
#include "app/wiring/WorkspaceWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/JudgementWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShellHooks.h"
#include "coach/AssistantActions.h"
#include "coach/CoachWorkspace.h"
#include "drift/DriftMonitor.h"
#include "platform/LiveSerialQueue.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "session/SessionReader.h"
#include "store/FeatureFlags.h"
#include "store/ZelkorDidLog.h"
#include "workspace/launch/BrowserAutomation.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceSystem.h"
#include "workspace/launch/WorkspaceTrace.h"
#include "workspace/launch/WorkspaceWaitOverlay.h"
#include "workspace/model/WorkspaceResolverRules.h"
#include "workspace/views/WorkspaceWaitView.h"

#include <thread>

namespace {

// Set in user defaults once the duplicate fold has been tried, so the fold runs at most once per
// defaults store.
constexpr const char* kWorkspaceFoldDone = "ZelkorWorkspaceFoldV1";

// One display string per subject, in the same order.
std::vector<std::string> workspaceDisplays(const std::vector<WorkspaceSubject>& subjects)
{
    std::vector<std::string> out;
    out.reserve(subjects.size());
    for (const auto& subject : subjects) out.push_back(subject.display());
    return out;
}

std::vector<std::string> workspaceHiddenNames(const ActiveWorkspaceSession& record)
{
    std::vector<std::string> out;
    for (const auto& app : record.hiddenApps) out.push_back(app.displayName);
    return out;
}

std::function<void(Seconds)> workspacePause(AppSeams& seams)
{
    // The injected pause when set, otherwise a real sleep on the calling thread; the browser
    // automation and the coordinator each get their own copy.
    return seams.workspacePause ? seams.workspacePause : [](Seconds s) { std::this_thread::sleep_for(s); };
}

} // namespace

// Members are built in declaration order, and browserAutomation and coordinator dereference store,
// rules and browserAutomation, so those must be declared before them. ownWork and catalogReads
// stay null when the seams supply a work queue.
WorkspaceWiring::WorkspaceWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts)
    : store(std::make_unique<WorkspaceRecipeStore>(seams.storeFolder, seams.clock)),
      rules(std::make_unique<WorkspaceResolverRules>()),
      ownWork(seams.workspaceWork ? nullptr : std::make_unique<LiveSerialQueue>("com.halvek.qel.desktop.workspace")),
      catalogReads(seams.workspaceWork ? nullptr : std::make_unique<LiveSerialQueue>("com.halvek.qel.desktop.catalogue")),
      browserAutomation(std::make_unique<BrowserAutomation>(seams.browserWindows, seams.clock, workspacePause(seams), *parts.judgement.trace)),
      coordinator(std::make_shared<WorkspaceLaunchCoordinator>(WorkspaceLaunchCoordinator::Parts{
          .system = seams.workspaceSystem,
          .browser = *browserAutomation,
          .browsers = *parts.sensing.browsers,
          .store = *store,
          .rules = *rules,
          .flags = flags,
          .latency = *parts.backend.latency,
          .trace = *parts.judgement.trace,
          .main = seams.queue,
          .work = seams.workspaceWork ? *seams.workspaceWork : *ownWork,
          .clock = seams.clock,
          .pause = workspacePause(seams),
      })),
      dynamic(std::make_unique<DynamicWorkspaceController>(*store, seams.clock)),
      // The wait overlay is drawn with the kit.
      wait(std::make_unique<WorkspaceWaitOverlay>(seams.queue, seams.clock, *parts.judgement.trace,
          liveWaitPlates(parts.kit.textScale, parts.kit.appearance))),
      seams_(seams),
      flags_(flags),
      parts_(parts)
{
}

WorkspaceWiring::~WorkspaceWiring() = default;

void WorkspaceWiring::readCatalog(std::function<void(std::vector<CatalogApp>)> done)
{
    // Without a seam queue, catalog reads use their own queue and so never wait behind coordinator
    // work.
    auto& reads = seams_.workspaceWork ? *seams_.workspaceWork : *catalogReads;
    reads.async([alive = guard_.alive(), &system = seams_.workspaceSystem, &queue = seams_.queue, done = std::move(done)]() mutable {
        // installedApps runs on the work queue; the result is posted back and dropped if the unit
        // was torn down meanwhile.
        auto catalog = system.installedApps();
        queue.post([alive, catalog = std::move(catalog), done = std::move(done)]() mutable {
            if (!alive.expired()) done(std::move(catalog));
        });
    });
}

// ---------------------------------------------------------------- Launch

void WorkspaceWiring::wirePanelHooks()
{
    auto& panel = parts_.panelModel;
    panel.saveWorkspace = guard_([this](const NamedWorkspace& workspace) { store->save(workspace); });
    panel.forgetWorkspace = guard_([this](const std::string& id) { store->deleteWorkspace(id); });
    // With launch off the panel sees no named workspaces, even when some are stored.
    panel.listWorkspaces = guard_([this] { return flags_.workspaceLaunch() ? store->namedWorkspaces() : std::vector<NamedWorkspace>(); });
}

void WorkspaceWiring::wire()
{
    auto& d = *parts_.drift.monitor;
    auto& c = *coordinator;
    d.workspacePreparing = guard_([this] { return coordinator->preparing(); });
    c.onDid = guard_([this](ZelkorDid::Kind kind, const std::optional<std::string>& detail) { parts_.sessions.zelkorDid->note(kind, detail); });
    // After teardown this answers true without consulting the coordinator.
    d.mayReturnTo = [this, alive = guard_.alive()](const std::string& bundle) { return alive.expired() || coordinator->mayReturnTo(bundle); };
    c.onChange = guard_([this] { coordinatorChanged(); });
    c.alwaysKeep = guard_([this] { return parts_.drift.monitor->alwaysListedSubjects(); });

}

void WorkspaceWiring::tidyAtLaunch()
{
    foldDuplicatesOnce();
    // Logs only when at least one key was repaired.
    if (const int repaired = store->repairSiteKeys(); repaired > 0)
        Log::line("workspace", "repaired " + std::to_string(repaired) + " site: subject key(s)");
}

void WorkspaceWiring::foldDuplicatesOnce()
{
    // Once the flag is set, later launches skip the fold even if it found nothing to fold.
    if (seams_.defaults.boolReading(std::string(kWorkspaceFoldDone))) return;
    seams_.defaults.set(kWorkspaceFoldDone, true); // first, so a fold is never tried twice
    if (const int folded = store->foldDuplicateWorkspaces(); folded > 0)
        Log::line("workspace", "folded " + std::to_string(folded) + " duplicate workspace(s)");
}

// ---------------------------------------------------------------- Published state

void WorkspaceWiring::coordinatorChanged()
{
    // Preparing wins over restoring; any other state hides the overlay.
    if (coordinator->preparing()) {
        wait->show(WorkspaceWaitOverlay::Kind::preparing);
    } else if (coordinator->active() && coordinator->active()->state == ActiveWorkspaceSession::State::restoring) {
        wait->show(WorkspaceWaitOverlay::Kind::restoring);
    } else {
        wait->hide(); // it keeps itself up for its shortest time
    }
    // The controller keeps what the user allowed, rejected and was asked
    // in this launch: a hide by the drift monitor republishes the record
    // without them, and must not erase them (on disk either).
    auto record = coordinator->active();
    const auto& held = dynamic->active();
    // Carried over only when both records belong to the same launch attempt; a new attempt keeps
    // the coordinator's record as published.
    if (record && held && held->launchAttemptId == record->launchAttemptId) {
        record->sessionAddedSubjects = held->sessionAddedSubjects;
        record->rejectedSubjects = held->rejectedSubjects;
        record->askedSubjects = held->askedSubjects;
        record->proactivePromptCount = held->proactivePromptCount;
        record->lastPromptAt = held->lastPromptAt;
        // Saved only when the carried fields made the record differ from a fresh read of the
        // coordinator.
        if (record != coordinator->active()) store->saveActive(*record);
    }
    // The controller receives the merged record, or nullopt with no active launch, and its
    // listener runs before the panel is refreshed.
    dynamic->setActive(std::move(record));
    if (dynamic->onChange) dynamic->onChange();
    mirrorState();
}

void WorkspaceWiring::mirrorState()
{
    // The controller's copy of the same launch also holds what the user
    // added and rejected since.
    const auto& held = dynamic->active();
    const auto& published = coordinator->active();
    // Prefers the controller's copy when both belong to the same launch attempt; otherwise the
    // coordinator's, as for a new attempt the controller has not yet been handed.
    const auto& record = held && published && held->launchAttemptId == published->launchAttemptId ? held : published;
    // No active record clears the panel's live state.
    if (!record) return parts_.panelModel.setWorkspaceLive(std::nullopt);
    PanelModel::WorkspaceLive live;
    live.mode = record->mode;
    live.planned = workspaceDisplays(record->plannedSubjects);
    live.addedThisSession = workspaceDisplays(record->effectiveAdditions());
    live.hidden = workspaceHiddenNames(*record);
    live.ownedWindows = static_cast<int>(record->ownedWindows.size());
    live.preparing = coordinator->preparing();
    live.minimizedWindows = static_cast<int>(record->minimizedWindows.size());
    live.restricted = workspaceDisplays(record->rejectedSubjects);
    // Without a last result from the coordinator these fields keep their defaults.
    if (const auto& result = coordinator->lastResult()) {
        live.failed = result->failed;
        live.degradedReason = result->degradedReason;
        live.unavailable = result->unavailable;
        live.opened = result->opened;
        live.alreadyOpen = result->alreadyOpen;
        live.skipped = result->skipped;
    }
    parts_.panelModel.setWorkspaceLive(std::move(live));
}

void WorkspaceWiring::showNote(std::string note)
{
    parts_.panelModel.setWorkspaceNote(std::move(note));
    // Tells the views once more when the note has run out.
    noteTimer_ = seams_.queue.after(PanelModel::kWorkspaceNoteFor, [this] { parts_.panelModel.changed.notify(); });
}

// ---------------------------------------------------------------- Slots

// The coach's named workspaces.
void WorkspaceWiring::fillActions()
{
    auto& a = parts_.assistantActions;
    // Linear search over the stored workspaces; an unknown id gives nullopt.
    a.workspaceName = guard_([this](const std::string& id) -> std::optional<std::string> {
        for (const auto& workspace : store->namedWorkspaces()) {
            if (workspace.id == id) return workspace.displayName();
        }
        return std::nullopt;
    });
    a.createWorkspace = [this, alive = guard_.alive()](const std::optional<std::string>& name, const std::vector<std::string>& apps,
                            const std::vector<std::string>& sites, AssistantActions::SetupCompletion done) {
        // With the unit gone or launch off, reports nullopt at once.
        if (alive.expired() || !flags_.workspaceLaunch()) return done(std::nullopt);
        // Apps and sites go to the builder as one list, apps first.
        auto entries = apps;
        entries.insert(entries.end(), sites.begin(), sites.end());
        // No liveness check here: readCatalog itself drops the callback when the unit is gone.
        readCatalog([this, name, entries = std::move(entries), done = std::move(done)](std::vector<CatalogApp> catalog) {
            done(coachCreate(name, entries, catalog));
        });
    };
    // Returns the previous name on success; nullopt when launch is off, the id is unknown or the
    // save fails.
    a.renameWorkspace = guard_([this](const std::string& id, const std::string& name) -> std::optional<std::string> {
        if (!flags_.workspaceLaunch()) return std::nullopt;
        for (auto workspace : store->namedWorkspaces()) {
            if (workspace.id != id) continue;
            // The loop variable is a copy, so the store changes only through save.
            auto earlier = std::exchange(workspace.name, name);
            if (!store->save(workspace)) return std::nullopt;
            return earlier;
        }
        return std::nullopt;
    });
    // Deletes only an id found among the named workspaces and returns the store's result;
    // otherwise false.
    a.forgetWorkspace = guard_([this](const std::string& id) {
        if (!flags_.workspaceLaunch()) return false;
        for (const auto& workspace : store->namedWorkspaces()) {
            if (workspace.id == id) return store->deleteWorkspace(id);
        }
        return false;
    });
}

std::optional<std::pair<std::string, std::string>> WorkspaceWiring::coachCreate(const std::optional<std::string>& name,
    const std::vector<std::string>& entries, const std::vector<CatalogApp>& catalog)
{
    // Built with the current time and a random id generator. A build with no resources is not
    // saved, and it or a failed save gives nullopt; success gives the id and display name.
    const auto workspace = CoachWorkspace::build(name, entries, catalog, seams_.clock.now(), [] { return Uuid::random(); });
    if (workspace.resources.empty() || !store->save(workspace)) return std::nullopt;
    return std::pair(workspace.id, workspace.displayName());
}
