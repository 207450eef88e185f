/*
 * Builds a workspace preflight for a commitment by chaining a fresh token, the commitment detail
 * lookup and a read of installed applications, then gives the start road only a StartPreflight
 * summary while keeping the full preflight in start_. The road's later workspace hooks (register,
 * prepare, remember) find start_ again by commitment id through startFor, so they act only when
 * their summary matches the last resolution or the sheet's start. From the sheet, openStartSheet
 * shows the stored preflight with a just-used app suggestion, and the panel's startWorkspace
 * replaces start_ with the sheet's rows and named workspace before beginning the session. Hooks go
 * through guard_ or a weak alive handle, so callbacks arriving after teardown do nothing.
 */
#include "app/wiring/WorkspaceStartWiring.h"

#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShellHooks.h"
#include "app/wiring/WorkspaceWiring.h"
#include "drift/DriftMonitor.h"
#include "panel/PanelModel.h"
#include "platform/MainQueue.h"
#include "records/WorkspaceReadinessCensus.h"
#include "sensing/ActivityTracker.h"
#include "sensing/BrowserTab.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/FeatureFlags.h"
#include "store/Latency.h"
#include "store/SessionStore.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceSystem.h"
#include "workspace/model/WorkspaceResolverRules.h"

WorkspaceStartWiring::WorkspaceStartWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts)
    : seams_(seams), flags_(flags), parts_(parts)
{
}

std::optional<std::vector<WorkspaceMemberState>> WorkspaceStartWiring::Start::memberStates() const
{
    // Without sheet rows, as when the road resolved the start itself, the coordinator receives
    // nullopt rather than an empty member list.
    if (!states) return std::nullopt;
    return WorkspaceResolverRules::members(*states);
}

const WorkspaceStartWiring::Start* WorkspaceStartWiring::startFor(const std::string& commitmentId) const
{
    // Only the single stored start can match; another commitment id or no start gives nullptr, so
    // an old summary cannot reach the coordinator. The pointer points into start_ and holds until
    // start_ is next reset or reassigned.
    return start_ && start_->preflight.commitmentId == commitmentId ? &*start_ : nullptr;
}

StartPreflight WorkspaceStartWiring::summary(const WorkspacePreflight& preflight) const
{
    // Condenses the preflight into what the road carries: the copied text fields, whether
    // preparing is worth it, the display names of launchable resources, and a readiness census
    // over the effective states converted to resource states.
    const auto& rules = *parts_.workspaces.rules;
    StartPreflight out;
    out.commitmentId = preflight.commitmentId;
    out.preferredMode = preflight.preferredMode;
    out.definitionOfDone = preflight.definitionOfDone;
    out.minimumProgress = preflight.minimumProgress;
    out.worthPreparing = preflight.worthPreparing(rules);
    for (const auto& state : preflight.launchable(rules)) out.launchableNames.push_back(state.resource.displayName);
    std::vector<WorkspaceResourceState> states;
    for (const auto& state : preflight.effectiveStates(rules)) states.push_back(WorkspaceResolverRules::resourceState(state));
    out.census = WorkspaceReadinessCensus::of(states);
    return out;
}

// The start road's workspace steps read the full preflight the last
// resolution (or the sheet) left; the road itself sees only its summary.
void WorkspaceStartWiring::wire()
{
    auto& coordinator = *parts_.workspaces.coordinator;
    auto& s = parts_.sessions.startRoad->hooks;
    // The WallTime argument is unused. If the unit is gone at either stage, done is never called.
    s.resolvePreflight = [this, alive = guard_.alive()](const std::string& commitmentId, const std::optional<std::string>& workspaceId, WallTime,
                             std::function<void(std::optional<StartPreflight>)> done) {
        if (alive.expired()) return;
        resolvePreflight(commitmentId, workspaceId, [this, alive, done = std::move(done)](std::optional<WorkspacePreflight> preflight) {
            if (alive.expired()) return;
            if (!preflight) {
                // A failed resolution drops any earlier start, so the later steps' startFor
                // lookups find nothing.
                start_.reset();
                return done(std::nullopt);
            }
            // The summary is taken before the preflight is moved into start_; done receives only
            // the summary.
            auto made = summary(*preflight);
            start_ = Start{std::move(*preflight), std::nullopt, std::nullopt};
            done(std::move(made));
        });
    };
    s.openStartSheet = guard_([this](const StartPreflight& made) {
        // A sheet request whose summary names a commitment other than the stored start is ignored.
        if (!start_ || start_->preflight.commitmentId != made.commitmentId) return;
        auto& panel = parts_.panelModel;
        parts_.shell.showWindow();
        // A copy, so the justUsed suggestion goes to the sheet only and start_ keeps its preflight
        // unchanged.
        auto preflight = start_->preflight;
        std::vector<WorkspaceResourceState> states;
        for (const auto& state : preflight.effectiveStates(*parts_.workspaces.rules)) states.push_back(WorkspaceResolverRules::resourceState(state));
        // The tracker may not be made yet; then both app arguments to the suggestion are nullopt.
        auto* tracker = parts_.sensing.trackerIfMade();
        const auto& last = tracker ? tracker->lastExternalApp() : std::nullopt;
        preflight.justUsed = JustUsedApp::suggest(last ? std::optional(last->first) : std::nullopt, last ? std::optional(last->second) : std::nullopt,
            seams_.ownBundleId, states, *parts_.sensing.browsers);
        panel.setStartSheet(std::move(preflight));
    });
    s.registerPlanned = guard_([this, &coordinator](const StartPreflight& made, const std::string& sessionId) {
        const auto* start = startFor(made.commitmentId);
        if (!start) return;
        // Passes the sheet's member states when the sheet started the session, otherwise nullopt.
        coordinator.registerPlanned(start->preflight, sessionId, start->memberStates());
    });
    // Written with a weak handle rather than guard_ so it can report false when no start matches.
    // True means the coordinator hid something or minimized a window: zero hidden and two
    // minimized gives true, zero and zero gives false.
    s.prepare = [this, alive = guard_.alive(), &coordinator](const StartPreflight& made, const std::string& sessionId, WorkspaceMode mode,
                    std::function<void(bool)> done) {
        if (alive.expired()) return;
        const auto* start = startFor(made.commitmentId);
        if (!start) return done(false);
        coordinator.prepare(start->preflight, sessionId, mode, start->memberStates(),
            [done = std::move(done)](const WorkspacePrepareResult& result) { done(!result.hidden.empty() || result.minimizedWindows > 0); });
    };
    s.rememberStart = guard_([this, &coordinator](const StartPreflight& made) {
        const auto* start = startFor(made.commitmentId);
        if (!start) return;
        coordinator.rememberStart(start->preflight, start->memberStates(), start->workspace);
    });
    // Only tells the drift monitor that the workspace settled; the wall time is not passed on.
    s.workspaceSettled = guard_([this](WallTime) { parts_.drift.monitor->noteWorkspaceSettled(); });
}

// ---------------------------------------------------------------- Preflight

void WorkspaceStartWiring::resolvePreflight(const std::string& commitmentId, const std::optional<std::string>& preferWorkspaceId,
    std::function<void(std::optional<WorkspacePreflight>)> completion)
{
    // Taken before the token refresh, so the recorded latency spans token, lookup and catalog
    // read.
    const MonoTime startedAt = seams_.clock.uptime();
    // Failures report through a task posted on the main queue instead of calling completion
    // directly.
    auto none = [&queue = seams_.queue](std::function<void(std::optional<WorkspacePreflight>)> completion) {
        queue.post([completion = std::move(completion)] { completion(std::nullopt); });
    };
    const auto alive = guard_.alive();
    parts_.backend.gate->ensureFreshToken([this, alive, commitmentId, preferWorkspaceId, startedAt, none, completion = std::move(completion)](
                                              TokenGate::TokenResult token) mutable {
        if (alive.expired()) return;
        // A token failure ends the chain with nullopt and leaves no latency record.
        if (!token.ok()) return none(std::move(completion));
        parts_.backend.supa->fetchCommitmentDetail(commitmentId, token.value(),
            [this, alive, commitmentId, preferWorkspaceId, startedAt, none, completion = std::move(completion)](SupabaseClient::CommitmentLookup lookup) mutable {
                if (alive.expired()) return;
                // Anything other than a found lookup that carries a detail ends with nullopt.
                if (lookup.kind != SupabaseClient::CommitmentLookup::Kind::found || !lookup.detail) return none(std::move(completion));
                auto detail = std::move(*lookup.detail);
                // An absent apps or sites list counts as empty.
                const bool empty = detail.apps.value_or(std::vector<std::string>{}).empty() && detail.sites.value_or(std::vector<std::string>{}).empty();
                // A commitment with neither apps nor sites still gets a preflight when
                // unifiedPrepare is on, matching allowEmptyWorkspace in buildPreflight.
                if (empty && !flags_.unifiedPrepare()) return none(std::move(completion));
                parts_.workspaces.readCatalog([this, alive, commitmentId, preferWorkspaceId, startedAt, detail = std::move(detail),
                                                  completion = std::move(completion)](std::vector<CatalogApp> catalog) mutable {
                    // buildPreflight runs on the main queue after readCatalog posts the catalog;
                    // its result, present or not, goes straight to completion.
                    if (!alive.expired()) completion(buildPreflight(commitmentId, preferWorkspaceId, detail, std::move(catalog), startedAt));
                });
            });
    });
}

std::optional<WorkspacePreflight> WorkspaceStartWiring::buildPreflight(const std::string& commitmentId, const std::optional<std::string>& preferWorkspaceId,
    const SupabaseClient::CommitmentDetail& detail, std::vector<CatalogApp> catalog, MonoTime startedAt)
{
    WorkspaceLaunchCoordinator::PreflightRequest request;
    request.commitmentId = commitmentId;
    // The outcome is the title unless it is missing or empty; then the detail's title, or an empty
    // string.
    request.title = detail.outcome && !detail.outcome->empty() ? *detail.outcome : detail.title.value_or("");
    request.apps = detail.apps.value_or(std::vector<std::string>{});
    request.sites = detail.sites.value_or(std::vector<std::string>{});
    request.catalog = std::move(catalog);
    request.definitionOfDone = detail.dod.value_or("");
    request.minimumProgress = detail.minimum.value_or("");
    // An empty first action stays unset rather than being stored as empty text.
    if (detail.first_action && !detail.first_action->empty()) request.firstAction = detail.first_action;
    request.plannedMinutes = WorkspacePreflight::minutesOf(detail.planned_minutes);
    request.allowEmptyWorkspace = flags_.unifiedPrepare();
    request.preferWorkspaceId = preferWorkspaceId;
    auto preflight = parts_.workspaces.coordinator->preflight(request);
    // When the coordinator returns nullopt none of these fields are set, and the latency record
    // below notes a failure.
    if (preflight) {
        auto& backend = parts_.backend;
        preflight->preparesSession = flags_.unifiedPrepare();
        // Hiding and owning a window each need workspaceLaunch as well as their own flag.
        preflight->canHide = flags_.workspaceLaunch() && flags_.workspaceHide();
        preflight->canOwnWindow = flags_.workspaceLaunch() && flags_.workspaceFreshBrowser();
        // True only with guided first sessions on and the session reader reporting that no session
        // was ever held.
        preflight->firstSession = flags_.guidedFirstSession() && parts_.sessions.sessionReader->firstSession() == FirstSession::Read::never;
        bool tipSeen = false;
        // Without a user id from the gate, the tip counts as unseen.
        if (const auto userId = backend.gate->userId()) tipSeen = backend.store->guidedState(*userId).hintsSeen.contains(FirstSession::Hint::prepareTip);
        // The tip shows only in a first session whose prepareTip hint is not yet recorded.
        preflight->prepareTip = flags_.guidedFirstSession() && preflight->firstSession && !tipSeen;
    }
    // Recorded for coordinator success and failure alike; the earlier failures in resolvePreflight
    // never get here.
    parts_.backend.latency->record("workspace_preflight", startedAt, preflight.has_value());
    return preflight;
}

// ---------------------------------------------------------------- Slots

void WorkspaceStartWiring::fillActions()
{
    auto& ws = parts_.workspaces;
    auto& p = parts_.panelModel.actions;
    // Closes the sheet, remembers the mode only when one was picked and remember is set, then
    // replaces start_ with the sheet's preflight, rows and named workspace before starting the
    // road, so its later hooks find this start.
    p.startWorkspace = guard_([this](const WorkspacePreflight& preflight, std::optional<WorkspaceMode> mode, bool remember,
                                  const SessionPreparationDraft& draft, const std::vector<WorkspaceResourceState>& states,
                                  const std::optional<NamedWorkspace>& workspace) {
        parts_.panelModel.setStartSheet(std::nullopt);
        if (mode && remember) parts_.workspaces.coordinator->remember(*mode, preflight);
        start_ = Start{preflight, states, workspace};
        auto made = summary(preflight);
        // The preparation draft reaches the road only with unifiedPrepare on.
        parts_.sessions.startRoad->beginSession(preflight.commitmentId, mode, std::move(made), flags_.unifiedPrepare() ? std::optional(draft) : std::nullopt, {});
    });
    // Clears the sheet and the starting commitment; start_ is left as it was.
    p.cancelWorkspaceStart = guard_([this] {
        parts_.panelModel.setStartSheet(std::nullopt);
        parts_.panelModel.setStartingCommitmentId(std::nullopt);
    });
    // True only with workspace launch on and no named workspace stored yet.
    p.isFirstWorkspace = guard_([this, &ws] { return flags_.workspaceLaunch() && ws.store->namedWorkspaces().empty(); });
    p.workspacePicker = [this, alive = guard_.alive(), &ws](std::function<void(std::vector<CatalogApp>, std::optional<WorkspaceTabRef>)> completion) {
        // With the unit gone or launch off, completes at once with an empty catalog and no tab.
        if (alive.expired() || !flags_.workspaceLaunch()) return completion({}, std::nullopt);
        std::optional<WorkspaceTabRef> tab;
        if (auto* tracker = parts_.sensing.trackerIfMade()) {
            // A tab is offered only when the current browser tab has a host; the frontmost bundle
            // id is read now, not when the catalog arrives.
            if (auto current = tracker->currentBrowserTab(); current && current->host())
                tab = WorkspaceTabRef{*current->host(), current->url, seams_.workspaceSystem.frontmostBundleId()};
        }
        ws.readCatalog([tab, completion = std::move(completion)](std::vector<CatalogApp> catalog) mutable { completion(std::move(catalog), tab); });
    };
    p.rememberWorkspaceDestination = guard_([this, &ws](const std::optional<std::string>& url, const std::string& resourceId, const std::string& commitmentId) {
        if (flags_.workspaceLaunch()) ws.coordinator->rememberDestination(url, resourceId, commitmentId);
    });
    p.bindWorkspaceDraft = guard_([this, &ws](const std::string& draftId, const std::vector<WorkspaceLaunchResource>& resources,
                                      const std::vector<std::string>& commitmentIds, const std::map<std::string, std::string>& fingerprints) {
        if (!flags_.workspaceLaunch()) return;
        // An empty commitment list discards the draft; otherwise the resources are saved before
        // the draft is bound to the commitments and their fingerprints.
        if (commitmentIds.empty()) {
            ws.store->discardDraft(draftId);
            return;
        }
        ws.store->saveDraft(draftId, resources);
        ws.store->bindDraft(draftId, commitmentIds, fingerprints);
    });
}
