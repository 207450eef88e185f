/*
 * Joins the workspace parts to the rest of the delegate. makeWorkspaces builds the recipe store,
 * the resolver rules, the browser automation, the launch coordinator and the in-session
 * controller. wireHiddenAppLedger then links them both ways with the drift monitor, the start and
 * finish roads and the panel. A start is resolved into a preflight from the backend's commitment
 * detail and the installed-app catalogue. The delegate keeps it in workspaceStart_, keyed by
 * commitment id, for the later road hooks. Coordinator and controller changes are mirrored into
 * the panel model, and commitment workspace fields are edited on the backend under an update
 * guard.
 */
#include "app/AppDelegate.h"


#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "backend/SupabaseClient.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "coach/CoachWorkspace.h"
#include "commitments/CommitmentFieldMerge.h"
#include "commitments/CommitmentService.h"
#include "interventions/BlockOverlay.h"
#include "judgement/Distractor.h"
#include "judgement/ForegroundClassifier.h"
#include "judgement/WorkspaceTruth.h"
#include "kit/Copy.h"
#include "platform/LiveSerialQueue.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "records/WorkspaceReadinessCensus.h"
#include "sensing/ActivityTracker.h"
#include "sensing/BrowserTab.h"
#include "sensing/InputClocks.h"
#include "session/FinishRoad.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/Latency.h"
#include "store/SessionStore.h"
#include "store/ZelkorDidLog.h"
#include "workspace/launch/BrowserAutomation.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/RemovedFromWork.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceSystem.h"
#include "workspace/launch/WorkspaceTrace.h"
#include "workspace/launch/WorkspaceWaitOverlay.h"
#include "workspace/model/NamedWorkspaceMatch.h"
#include "workspace/model/WorkspaceResolverRules.h"
#include "workspace/model/WorkspaceSuggestion.h"

#include <thread>
#include <unordered_set>

// The workspace wiring: the launch coordinator and the in-session
// controller joined to the drift monitor, the start and finish roads, the
// coach and the main window. Every hook holds the delegate weakly and
// answers its type's empty value once it is gone.

namespace {

// Defaults key that marks the one-time duplicate fold as done; only its presence as true is read.
constexpr const char* kFoldDone = "ZelkorWorkspaceFoldV1";

// Maps subjects to their display texts, keeping their order; the panel shows these.
std::vector<std::string> displays(const std::vector<WorkspaceSubject>& subjects)
{
    std::vector<std::string> out;
    out.reserve(subjects.size());
    for (const auto& subject : subjects) out.push_back(subject.display());
    return out;
}

// Maps subjects to their keys, keeping their order; keys are what the drift monitor and the
// put-back offer compare.
std::vector<std::string> keys(const std::vector<WorkspaceSubject>& subjects)
{
    std::vector<std::string> out;
    out.reserve(subjects.size());
    for (const auto& subject : subjects) out.push_back(subject.key);
    return out;
}

// Display names of the apps the record says were hidden, in the record's order.
std::vector<std::string> hiddenNames(const ActiveWorkspaceSession& record)
{
    std::vector<std::string> out;
    for (const auto& app : record.hiddenApps) out.push_back(app.displayName);
    return out;
}

// Linear search using WorkspaceSubject's equality; the lists it scans are per-session subject
// lists.
bool holds(const std::vector<WorkspaceSubject>& list, const WorkspaceSubject& subject)
{
    return std::find(list.begin(), list.end(), subject) != list.end();
}

} // namespace

// Non-site text goes through the entry parser; site text must first normalize to a host, and when
// it cannot, there is no subject at all.
std::optional<WorkspaceSubject> AppDelegate::workspaceSubjectOf(const std::string& text, bool isSite)
{
    if (!isSite) return WorkspaceSubject::ofEntry(text);
    auto host = WorkspaceSubject::normalizedHost(text);
    if (!host) return std::nullopt;
    return WorkspaceSubject{WorkspaceSubject::Kind::website, *host};
}

// Condenses the full preflight into the summary the start road carries. The launchable names, the
// worth-preparing answer and the readiness census all go through workspaceRules_, so
// makeWorkspaces must have run first.
StartPreflight AppDelegate::startPreflight(const WorkspacePreflight& preflight) const
{
    StartPreflight out;
    out.commitmentId = preflight.commitmentId;
    out.preferredMode = preflight.preferredMode;
    out.definitionOfDone = preflight.definitionOfDone;
    out.minimumProgress = preflight.minimumProgress;
    out.worthPreparing = preflight.worthPreparing(*workspaceRules_);
    for (const auto& state : preflight.launchable(*workspaceRules_)) out.launchableNames.push_back(state.resource.displayName);
    std::vector<WorkspaceResourceState> states;
    for (const auto& state : preflight.effectiveStates(*workspaceRules_)) states.push_back(WorkspaceResolverRules::resourceState(state));
    out.census = WorkspaceReadinessCensus::of(states);
    return out;
}

void AppDelegate::makeWorkspaces()
{
    // One pause function is shared by the browser automation and the coordinator; without a seam
    // it blocks the calling thread for the given seconds.
    auto pause = seams_.workspacePause ? seams_.workspacePause : [](Seconds s) { std::this_thread::sleep_for(s); };
    workspaceStore_ = std::make_unique<WorkspaceRecipeStore>(seams_.storeFolder, seams_.clock);
    workspaceRules_ = std::make_unique<WorkspaceResolverRules>();
    // Own queues are made only when no work queue is supplied; with a supplied one, that single
    // queue carries both launch work and catalogue reads (see catalogReads).
    if (!seams_.workspaceWork) {
        ownWorkspaceWork_ = std::make_unique<LiveSerialQueue>("com.halvek.qel.desktop.workspace");
        catalogReads_ = std::make_unique<LiveSerialQueue>("com.halvek.qel.desktop.catalogue");
    }
    // Built before the coordinator, whose parts dereference it along with the store and rules
    // above.
    browserAutomation_ = std::make_unique<BrowserAutomation>(seams_.browserWindows, seams_.clock, pause, *trace_);
    workspaceCoordinator_ = std::make_shared<WorkspaceLaunchCoordinator>(WorkspaceLaunchCoordinator::Parts{
        .system = seams_.workspaceSystem,
        .browser = *browserAutomation_,
        .browsers = *sensingWiring_.browsers,
        .store = *workspaceStore_,
        .rules = *workspaceRules_,
        .flags = flags_,
        .latency = *backendWiring_.latency,
        .trace = *trace_,
        .main = seams_.queue,
        .work = seams_.workspaceWork ? *seams_.workspaceWork : *ownWorkspaceWork_,
        .clock = seams_.clock,
        .pause = pause,
    });
    // The controller shares the same recipe store and clock as the coordinator, so both see one
    // set of saved records.
    workspaceDynamic_ = std::make_unique<DynamicWorkspaceController>(*workspaceStore_, seams_.clock);
    // Views are made last, once every workspace part they may reach exists.
    makeWorkspaceViews();
}

// Picks the same queue the coordinator's work runs on when one was supplied; otherwise the
// delegate's own catalogue queue.
SerialQueue& AppDelegate::catalogReads() { return seams_.workspaceWork ? *seams_.workspaceWork : *catalogReads_; }

// Reads the installed apps off the main queue, then posts the list back to the main queue. If the
// delegate is gone by then, done is dropped without being called, so callers must not rely on an
// answer.
void AppDelegate::readCatalog(std::function<void(std::vector<CatalogApp>)> done)
{
    catalogReads().async([weak = weak_from_this(), &system = seams_.workspaceSystem, &queue = seams_.queue, done = std::move(done)]() mutable {
        auto catalog = system.installedApps();
        queue.post([weak, catalog = std::move(catalog), done = std::move(done)]() mutable {
            if (weak.lock()) done(std::move(catalog));
        });
    });
}

// ---------------------------------------------------------------- Launch

void AppDelegate::wireHiddenAppLedger()
{
    // Short names for the three parts being cross-wired: d is the drift monitor, c the launch
    // coordinator, w the in-session controller. All must already exist, so makeWorkspaces runs
    // before this.
    auto& d = *driftMonitor_;
    auto& c = *workspaceCoordinator_;
    auto& w = *workspaceDynamic_;
    d.workspacePreparing = weakly([](AppDelegate& self) { return self.workspaceCoordinator_->preparing(); });
    // The handle is the live session's title, or its outcome text when it has no title; no live
    // session gives nothing.
    d.liveHandle = weakly([](AppDelegate& self) -> std::optional<std::string> {
        const auto live = self.liveSession();
        if (!live) return std::nullopt;
        return live->title.value_or(live->outcome);
    });
    d.workspaceAskOpenSince = weakly([](AppDelegate& self) { return self.assistant_->workspaceAskAt(); });
    // Does nothing unless the assistant is showing an ask; then clears the controller's question
    // before the assistant's ask.
    d.clearWorkspaceAsk = weakly([](AppDelegate& self) {
        if (!self.assistant_->workspaceAsk()) return;
        self.workspaceDynamic_->clearQuestion();
        self.assistant_->clearWorkspaceAsk();
    });
    // A hide by enforcement is both recorded with the coordinator and noted in the did log under
    // the app's display name.
    d.onHidApp = weakly([](AppDelegate& self, const std::string& bundle, const std::string& name) {
        self.workspaceCoordinator_->recordEnforcementHide(bundle, name);
        self.sessionWiring_.zelkorDid->note(ZelkorDid::Kind::hidApp, name);
    });
    d.onDid = weakly([](AppDelegate& self, ZelkorDid::Kind kind, const std::string& detail) {
        // An empty detail is noted as no detail at all rather than as an empty string.
        self.sessionWiring_.zelkorDid->note(kind, detail.empty() ? std::nullopt : std::optional(detail));
    });
    c.onDid = weakly([](AppDelegate& self, ZelkorDid::Kind kind, const std::optional<std::string>& detail) { self.sessionWiring_.zelkorDid->note(kind, detail); });
    // Written out instead of weakly because, once the delegate is gone, it answers true: any app
    // may be returned to, not the false a weak hook would give.
    d.mayReturnTo = [weak = weak_from_this()](const std::string& bundle) {
        auto self = weak.lock();
        return !self || self->workspaceCoordinator_->mayReturnTo(bundle);
    };
    // Coordinator changes go through workspaceCoordinatorChanged, which pushes the record into the
    // controller and then fires w.onChange itself.
    c.onChange = weakly([](AppDelegate& self) { self.workspaceCoordinatorChanged(); });
    // Order matters: the state mirror first, then the addable offer and the question, both of
    // which read the controller's record.
    w.onChange = weakly([](AppDelegate& self) {
        self.mirrorWorkspaceState();
        self.refreshWorkspaceAddable();
        self.mirrorWorkspaceQuestion();
    });
    d.workspaceAllowances = weakly([](AppDelegate& self) { return self.workspaceAllowances(); });
    c.alwaysKeep = weakly([](AppDelegate& self) { return self.driftMonitor_->alwaysListedSubjects(); });
    // Keys of the subjects rejected in this launch; empty when the controller holds no record.
    d.workspaceRejections = weakly([](AppDelegate& self) {
        const auto& record = self.workspaceDynamic_->active();
        return record ? keys(record->rejectedSubjects) : std::vector<std::string>();
    });
    // The restriction is stored first so the drift monitor's refresh reads it for the live
    // session.
    w.restrictForCommitment = weakly([](AppDelegate& self, const std::string& commitmentId, const std::string& key) {
        self.backendWiring_.store->restrict(commitmentId, key);
        self.driftMonitor_->refreshSession();
    });
    // Only while a session is live; the classifier forgets the subject for that session's
    // commitment.
    w.onAllowanceChanged = weakly([](AppDelegate& self, const WorkspaceSubject& subject) {
        if (const auto live = self.liveSession()) self.classifier_->forget(subject, live->commitmentId);
    });
    d.onForegroundObserved = weakly([](AppDelegate& self, const std::string& entry, const std::string& label, const std::string& bundle, bool isSite,
                                        const std::optional<ForegroundClassifier::Outcome>& outcome) {
        self.workspaceForegroundObserved(entry, label, bundle, isSite, outcome);
    });
    // The named workspace is updated locally at once, then the commitment is written on the
    // backend; done reports only the backend write. A gone delegate answers false.
    w.writeDurable = [weak = weak_from_this()](const std::string& commitmentId, const std::vector<std::string>& entries, std::function<void(bool)> done) {
        auto self = weak.lock();
        if (!self) return done(false);
        self->rememberInNamedWorkspace(entries);
        self->addToCommitmentWorkspace(commitmentId, entries, std::move(done));
    };
    d.isWorkspaceSite = weakly([](AppDelegate& self, const std::string& host) { return self.isWorkspaceSite(host); });
    d.isWorkspaceApp = weakly([](AppDelegate& self, const std::string& name) { return self.isWorkspaceApp(name); });

    // The start and finish road hooks need the coordinator and controller wired above.
    wireWorkspaceRoads();

    // Launch-time work in this order: the put-back offer, the one-time duplicate fold, then the
    // site-key repair, which runs at every call and logs only when it changed something.
    offerWorkspaceRecoveryAtLaunch();
    foldDuplicateWorkspacesOnce();
    if (const int repaired = workspaceStore_->repairSiteKeys(); repaired > 0)
        Log::line("workspace", "repaired " + std::to_string(repaired) + " site: subject key(s)");
}

// A workspace still in use by the running session is never offered back.
// Until the session reader's first answer that cannot be told (its view is
// empty before it), so a signed-in launch waits for that answer.
void AppDelegate::offerWorkspaceRecoveryAtLaunch()
{
    // Signed out, there is no live session to protect, so the offer is made at once. Signed in
    // before the reader has answered, the wait is recorded in recoveryAwaitsReader_ and nothing is
    // offered here.
    recoveryAwaitsReader_ = signedIn() && !sessionWiring_.sessionReader->hasRead();
    if (recoveryAwaitsReader_) return;
    // No concluded session is passed, so a record whose session is still live is withheld.
    if (auto offer = workspaceRecoveryOffer(std::nullopt)) {
        trace_->log("workspace", "put-back offered at launch: {} hidden app(s), {} window(s) to close", static_cast<int>(offer->hidden.size()),
            offer->ownedWindows);
        panelModel_.setWorkspaceRecovery(std::move(offer));
    }
}

void AppDelegate::foldDuplicateWorkspacesOnce()
{
    // Once the key reads true, later launches skip the fold entirely.
    if (seams_.defaults.boolReading(std::string(kFoldDone))) return;
    seams_.defaults.set(kFoldDone, true); // first, so a fold is never tried twice
    if (const int folded = workspaceStore_->foldDuplicateWorkspaces(); folded > 0)
        Log::line("workspace", "folded " + std::to_string(folded) + " duplicate workspace(s)");
}

void AppDelegate::wirePanelWorkspaceHooks()
{
    // The panel edits named workspaces straight through the store.
    panelModel_.saveWorkspace = weakly([](AppDelegate& self, const NamedWorkspace& workspace) { self.workspaceStore_->save(workspace); });
    panelModel_.forgetWorkspace = weakly([](AppDelegate& self, const std::string& id) { self.workspaceStore_->deleteWorkspace(id); });
    // With workspace launch off the panel sees no named workspaces at all, even if some are saved.
    panelModel_.listWorkspaces = weakly([](AppDelegate& self) {
        return self.flags_.workspaceLaunch() ? self.workspaceStore_->namedWorkspaces() : std::vector<NamedWorkspace>();
    });
}

// The start road's workspace steps read the full preflight the last
// resolution (or the sheet) left; the road itself sees only its summary.
void AppDelegate::wireWorkspaceRoads()
{
    // The start road calls these hooks in its own order; each workspace step finds its full
    // preflight through workspaceStartFor, matched by commitment id.
    auto& s = sessionWiring_.startRoad->hooks;
    // If the delegate is gone, done is not called.
    s.resolvePreflight = [weak = weak_from_this()](const std::string& commitmentId, const std::optional<std::string>& workspaceId, WallTime,
                             std::function<void(std::optional<StartPreflight>)> done) {
        auto self = weak.lock();
        if (!self) return;
        self->resolvePreflight(commitmentId, workspaceId, [weak, done = std::move(done)](std::optional<WorkspacePreflight> preflight) {
            auto self = weak.lock();
            if (!self) return;
            // A failed resolution clears any stored start, so a preflight left from an earlier
            // commitment cannot be picked up by the later hooks.
            if (!preflight) {
                self->workspaceStart_.reset();
                return done(std::nullopt);
            }
            // The summary is taken before the preflight is moved into workspaceStart_; swapping
            // these lines would summarize a moved-from value. The stored start has no sheet states
            // or workspace yet.
            auto summary = self->startPreflight(*preflight);
            self->workspaceStart_ = WorkspaceStart{std::move(*preflight), std::nullopt, std::nullopt};
            done(std::move(summary));
        });
    };
    // Ignored when the stored start belongs to another commitment. When the panel does not show a
    // start sheet, the session begins at once from the summary, with no mode or draft.
    s.openStartSheet = weakly([](AppDelegate& self, const StartPreflight& summary) {
        if (!self.workspaceStart_ || self.workspaceStart_->preflight.commitmentId != summary.commitmentId) return;
        if (!self.panelModel_.startSheetShown) {
            self.sessionWiring_.startRoad->beginSession(summary.commitmentId, std::nullopt, summary, std::nullopt, {});
            return;
        }
        self.showWindow();
        // A copy, so the stored preflight keeps no justUsed value from this sheet.
        auto preflight = self.workspaceStart_->preflight;
        std::vector<WorkspaceResourceState> states;
        for (const auto& state : preflight.effectiveStates(*self.workspaceRules_)) states.push_back(WorkspaceResolverRules::resourceState(state));
        // The tracker is read only if already made. Its last external app (first and second of the
        // pair) feeds the just-used suggestion, with the app's own bundle id passed alongside.
        const auto& last = self.sensingWiring_.trackerIfMade() ? self.sensingWiring_.trackerIfMade()->lastExternalApp() : std::nullopt;
        preflight.justUsed = JustUsedApp::suggest(last ? std::optional(last->first) : std::nullopt, last ? std::optional(last->second) : std::nullopt,
            self.seams_.ownBundleId, states, *self.sensingWiring_.browsers);
        self.panelModel_.setStartSheet(std::move(preflight));
    });
    // Starts from the removed-from-work list saved in the commitment's recipe. When the sheet left
    // states, each subject WorkspaceTruth reports as removed (given the preflight's own subjects)
    // is added if not already listed. An empty result ends in removeFromCommitmentWorkspace's
    // early return.
    s.removeFromWorkspace = weakly([](AppDelegate& self, const std::string& commitmentId, const StartPreflight&) {
        const auto* start = self.workspaceStartFor(commitmentId);
        if (!start) return;
        const auto recipe = self.workspaceStore_->recipe(commitmentId);
        auto subjects = recipe ? recipe->removedFromWork.value_or(std::vector<WorkspaceSubject>{}) : std::vector<WorkspaceSubject>{};
        if (start->states) {
            std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> own(start->preflight.ownSubjects.begin(), start->preflight.ownSubjects.end());
            for (auto& subject : WorkspaceTruth::removedFromWork(*start->states, own)) {
                if (!holds(subjects, subject)) subjects.push_back(std::move(subject));
            }
        }
        self.removeFromCommitmentWorkspace(commitmentId, subjects);
    });
    // Registration needs the stored start for the same commitment; member states are absent on the
    // direct-begin path, which has no sheet states.
    s.registerPlanned = weakly([](AppDelegate& self, const StartPreflight& summary, const std::string& sessionId) {
        const auto* start = self.workspaceStartFor(summary.commitmentId);
        if (!start) return;
        self.workspaceCoordinator_->registerPlanned(start->preflight, sessionId, start->memberStates());
    });
    // No matching start answers false. The answer is true when the preparation hid any app or
    // minimized any window: for example 0 hidden and 2 minimized gives true. A gone delegate
    // leaves done uncalled.
    s.prepare = [weak = weak_from_this()](const StartPreflight& summary, const std::string& sessionId, WorkspaceMode mode, std::function<void(bool)> done) {
        auto self = weak.lock();
        if (!self) return;
        const auto* start = self->workspaceStartFor(summary.commitmentId);
        if (!start) return done(false);
        self->workspaceCoordinator_->prepare(start->preflight, sessionId, mode, start->memberStates(),
            [done = std::move(done)](const WorkspacePrepareResult& result) { done(!result.hidden.empty() || result.minimizedWindows > 0); });
    };
    // Passes the named workspace chosen in the sheet; on the direct-begin path that is empty.
    s.rememberStart = weakly([](AppDelegate& self, const StartPreflight& summary) {
        const auto* start = self.workspaceStartFor(summary.commitmentId);
        if (!start) return;
        self.workspaceCoordinator_->rememberStart(start->preflight, start->memberStates(), start->workspace);
    });
    // The settle time from the road is not used; the drift monitor only learns that the workspace
    // has settled.
    s.workspaceSettled = weakly([](AppDelegate& self, WallTime) { self.driftMonitor_->noteWorkspaceSettled(); });

    // The concluded session is excused from the live-session check in the offer. A floating finish
    // place gets the put-back there; otherwise the offer goes to the panel and the window is
    // shown.
    sessionWiring_.finishRoad->hooks.offerPutBack = weakly([](AppDelegate& self, const std::string& concluded, const FinishPlace& place) {
        auto offer = self.workspaceRecoveryOffer(concluded);
        if (!offer) return;
        if (place.floating) return self.presentPutBack(*offer, *place.floating);
        self.panelModel_.setWorkspaceRecovery(std::move(offer));
        self.showWindow();
    });
}

// The pointer aims into workspaceStart_ and is only good until that is reassigned or reset, so
// every caller uses it at once.
const AppDelegate::WorkspaceStart* AppDelegate::workspaceStartFor(const std::string& commitmentId) const
{
    return workspaceStart_ && workspaceStart_->preflight.commitmentId == commitmentId ? &*workspaceStart_ : nullptr;
}

// Absent when the start did not come through the sheet, since only the sheet supplies resource
// states.
std::optional<std::vector<WorkspaceMemberState>> AppDelegate::WorkspaceStart::memberStates() const
{
    if (!states) return std::nullopt;
    return WorkspaceResolverRules::members(*states);
}

// ---------------------------------------------------------------- Preflight

void AppDelegate::resolvePreflight(const std::string& commitmentId, const std::optional<std::string>& preferWorkspaceId,
    std::function<void(std::optional<WorkspacePreflight>)> completion)
{
    // Taken on the monotonic clock so the latency recorded in buildPreflight covers token, fetch
    // and catalogue time.
    const MonoTime startedAt = seams_.clock.uptime();
    // Failures are answered through a post to the main queue, so the completion never runs inside
    // the caller's own stack.
    auto none = [&queue = seams_.queue](std::function<void(std::optional<WorkspacePreflight>)> completion) {
        queue.post([completion = std::move(completion)] { completion(std::nullopt); });
    };
    // The chain is fresh token, then commitment detail, then catalogue read, then build. At each
    // step a gone delegate stops the chain without calling completion.
    backendWiring_.gate->ensureFreshToken([weak = weak_from_this(), commitmentId, preferWorkspaceId, startedAt, none, completion = std::move(completion)](
                                TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (!token.ok()) return none(std::move(completion));
        self->backendWiring_.supa->fetchCommitmentDetail(commitmentId, token.value(),
            [weak, commitmentId, preferWorkspaceId, startedAt, none, completion = std::move(completion)](SupabaseClient::CommitmentLookup lookup) mutable {
                auto self = weak.lock();
                if (!self) return;
                // A lookup that is not found, or found without detail, answers no preflight.
                if (lookup.kind != SupabaseClient::CommitmentLookup::Kind::found || !lookup.detail) return none(std::move(completion));
                auto detail = std::move(*lookup.detail);
                // Absent app or site lists count as empty. A commitment with neither goes on only
                // when unified preparation is on, which also lets the coordinator accept an empty
                // workspace.
                const bool empty = detail.apps.value_or(std::vector<std::string>{}).empty() && detail.sites.value_or(std::vector<std::string>{}).empty();
                if (empty && !self->flags_.unifiedPrepare()) return none(std::move(completion));
                self->readCatalog([weak, commitmentId, preferWorkspaceId, startedAt, detail = std::move(detail), completion = std::move(completion)](
                                      std::vector<CatalogApp> catalog) mutable {
                    // Runs on the main queue, where readCatalog posts its result.
                    if (auto self = weak.lock()) completion(self->buildPreflight(commitmentId, preferWorkspaceId, detail, std::move(catalog), startedAt));
                });
            });
    });
}

std::optional<WorkspacePreflight> AppDelegate::buildPreflight(const std::string& commitmentId, const std::optional<std::string>& preferWorkspaceId,
    const SupabaseClient::CommitmentDetail& detail, std::vector<CatalogApp> catalog, MonoTime startedAt)
{
    WorkspaceLaunchCoordinator::PreflightRequest request;
    request.commitmentId = commitmentId;
    // The outcome is the title when it is present and non-empty; otherwise the stored title, or an
    // empty string.
    request.title = detail.outcome && !detail.outcome->empty() ? *detail.outcome : detail.title.value_or("");
    request.apps = detail.apps.value_or(std::vector<std::string>{});
    request.sites = detail.sites.value_or(std::vector<std::string>{});
    request.catalog = std::move(catalog);
    request.definitionOfDone = detail.dod.value_or("");
    request.minimumProgress = detail.minimum.value_or("");
    // An empty first action is left unset rather than passed as an empty string.
    if (detail.first_action && !detail.first_action->empty()) request.firstAction = detail.first_action;
    request.plannedMinutes = WorkspacePreflight::minutesOf(detail.planned_minutes);
    request.allowEmptyWorkspace = flags_.unifiedPrepare();
    request.preferWorkspaceId = preferWorkspaceId;
    auto preflight = workspaceCoordinator_->preflight(request);
    // These fields are set only when the coordinator produced a preflight; a refused request keeps
    // its nullopt.
    if (preflight) {
        preflight->preparesSession = flags_.unifiedPrepare();
        // Hiding and owning a fresh browser window each need workspace launch on as well as their
        // own flag.
        preflight->canHide = flags_.workspaceLaunch() && flags_.workspaceHide();
        preflight->canOwnWindow = flags_.workspaceLaunch() && flags_.workspaceFreshBrowser();
        preflight->firstSession = flags_.guidedFirstSession() && sessionWiring_.sessionReader->firstSession() == FirstSession::Read::never;
        bool tipSeen = false;
        // With no user id the tip counts as unseen.
        if (const auto userId = backendWiring_.gate->userId()) tipSeen = backendWiring_.store->guidedState(*userId).hintsSeen.contains(FirstSession::Hint::prepareTip);
        preflight->prepareTip = flags_.guidedFirstSession() && preflight->firstSession && !tipSeen;
    }
    // Recorded on both outcomes, with success meaning a preflight was built.
    backendWiring_.latency->record("workspace_preflight", startedAt, preflight.has_value());
    return preflight;
}

// ---------------------------------------------------------------- Published state

void AppDelegate::workspaceCoordinatorChanged()
{
    // One overlay at a time: preparing wins over restoring, and anything else hides it.
    const auto& coordinator = *workspaceCoordinator_;
    if (coordinator.preparing()) {
        workspaceWait_->show(WorkspaceWaitOverlay::Kind::preparing);
    } else if (coordinator.active() && coordinator.active()->state == ActiveWorkspaceSession::State::restoring) {
        workspaceWait_->show(WorkspaceWaitOverlay::Kind::restoring);
    } else {
        workspaceWait_->hide(); // it keeps itself up for its shortest time
    }
    // The controller keeps what the user allowed, rejected and was asked
    // in this launch: a hide by the drift monitor republishes the record
    // without them, and must not erase them (on disk either).
    auto record = coordinator.active();
    const auto& held = workspaceDynamic_->active();
    // The carry-over happens only when both records describe the same launch attempt; a record
    // from another launch replaces the controller's as it stands.
    if (record && held && held->launchAttemptId == record->launchAttemptId) {
        record->sessionAddedSubjects = held->sessionAddedSubjects;
        record->rejectedSubjects = held->rejectedSubjects;
        record->askedSubjects = held->askedSubjects;
        record->proactivePromptCount = held->proactivePromptCount;
        record->lastPromptAt = held->lastPromptAt;
        // The copy is compared with the coordinator's current record, so the store is written only
        // when the carried fields actually differ from what was published.
        if (record != coordinator.active()) workspaceStore_->saveActive(*record);
    }
    // The controller's onChange is fired here by hand. The closing mirror covers the case where no
    // onChange is set.
    workspaceDynamic_->setActive(std::move(record));
    if (workspaceDynamic_->onChange) workspaceDynamic_->onChange();
    mirrorWorkspaceState();
}

void AppDelegate::mirrorWorkspaceState()
{
    const auto& coordinator = *workspaceCoordinator_;
    // The controller's copy of the same launch also holds what the user
    // added and rejected since.
    const auto& held = workspaceDynamic_->active();
    const auto& published = coordinator.active();
    // Prefers the controller's copy when it is for the same launch attempt, since it carries the
    // user's additions and rejections; otherwise the coordinator's record is shown.
    const auto& record = held && published && held->launchAttemptId == published->launchAttemptId ? held : published;
    // No record of either kind clears the live workspace from the panel.
    if (!record) return panelModel_.setWorkspaceLive(std::nullopt);
    PanelModel::WorkspaceLive live;
    live.mode = record->mode;
    live.planned = displays(record->plannedSubjects);
    live.addedThisSession = displays(record->effectiveAdditions());
    live.hidden = hiddenNames(*record);
    live.ownedWindows = static_cast<int>(record->ownedWindows.size());
    live.preparing = coordinator.preparing();
    live.minimizedWindows = static_cast<int>(record->minimizedWindows.size());
    live.restricted = displays(record->rejectedSubjects);
    // Launch result counts are copied only when the coordinator has a last result; otherwise the
    // panel keeps the struct's defaults.
    if (const auto& result = coordinator.lastResult()) {
        live.failed = result->failed;
        live.degradedReason = result->degradedReason;
        live.unavailable = result->unavailable;
        live.opened = result->opened;
        live.alreadyOpen = result->alreadyOpen;
        live.skipped = result->skipped;
    }
    panelModel_.setWorkspaceLive(std::move(live));
}

// Session allowances from the controller come first. Then come the planned subject keys and opened
// host keys of the coordinator record that WorkspaceTruth matches to the live commitment.
// Duplicates are not removed, and without a matching record only the session allowances are
// returned.
std::vector<std::string> AppDelegate::workspaceAllowances() const
{
    std::vector<std::string> out = workspaceDynamic_->sessionAllowances();
    const auto& session = driftMonitor_->liveSession();
    const auto record = WorkspaceTruth::record(workspaceCoordinator_->active(), session ? session->commitment_id : std::nullopt);
    if (!record) return out;
    for (const auto& subject : record->plannedSubjects) out.push_back(subject.key);
    out.insert(out.end(), record->openedHostKeys.begin(), record->openedHostKeys.end());
    return out;
}

bool AppDelegate::isWorkspaceSite(const std::string& host) const
{
    // The coordinator's own answer wins; the live session's expected sites are consulted only when
    // it says no.
    if (workspaceCoordinator_->isWorkspaceSite(host)) return true;
    const auto live = liveSession();
    if (!live) return false;
    const auto bare = [](std::string text) {
        text = Utf8Text::lowercased(text);
        for (auto at = text.find("www."); at != std::string::npos; at = text.find("www.")) text.erase(at, 4);
        return text;
    };
    const auto mine = bare(host);
    for (const auto& expected : live->expectedSites) {
        const auto site = bare(expected);
        // Very short expected sites, under four bytes after stripping, are skipped so a bare "a.b"
        // cannot match a wide range of hosts.
        if (site.size() < 4) continue;
        // Exact match, or a subdomain with a dot boundary: "docs.example.com" matches
        // "example.com", but "myexample.com" does not.
        if (mine == site || (mine.size() > site.size() && mine.ends_with("." + site))) return true;
    }
    return false;
}

bool AppDelegate::isWorkspaceApp(const std::string& name) const
{
    // Like the site check: the coordinator first, then the live session's expected app names,
    // lowercased before the coordinator's name matcher compares them.
    if (workspaceCoordinator_->isWorkspaceApp(name)) return true;
    const auto live = liveSession();
    if (!live) return false;
    std::vector<std::string> expected;
    for (const auto& app : live->expectedApps) expected.push_back(Utf8Text::lowercased(app));
    return WorkspaceLaunchCoordinator::appName(name, expected);
}

// ---------------------------------------------------------------- In-session question

void AppDelegate::workspaceForegroundObserved(const std::string& entry, const std::string& label, const std::string& bundle, bool isSite,
    const std::optional<ForegroundClassifier::Outcome>& outcome)
{
    // Watching and asking happen only with explicit dynamic workspaces on; unparsable entries are
    // ignored.
    if (!flags_.workspaceDynamicExplicit()) return;
    const auto subject = workspaceSubjectOf(entry, isSite);
    if (!subject) return;
    // The surface counts as busy while any of these is up: the start sheet, the put-back offer, a
    // drift display, the block overlay or an open coach panel.
    const bool busy = panelModel_.startSheet().has_value() || panelModel_.workspaceRecovery().has_value() || driftMonitor_->showingDrift()
        || blockOverlay_->isVisible() || (coachPanel_ && coachPanel_->isOpen());
    const Seconds idle = sensingWiring_.inputClocks->secondsSinceAnyInput();
    const WallTime now = seams_.clock.now();
    auto& dynamic = *workspaceDynamic_;
    // A new subject restarts the watch and only records its first sighting. Dwell is measured from
    // the first of an unbroken run of sightings: seen at t and again at t+40 s gives a dwell of 40
    // s.
    if (!dynamic.watching || dynamic.watching->subject != *subject) {
        dynamic.watching = WorkspaceCandidate{*subject, label, now, now};
        return;
    }
    dynamic.watching->lastSeenAt = now;
    const auto& record = dynamic.active();
    WorkspaceSuggestion::Input input;
    input.subject = *subject;
    input.bundleId = bundle.empty() ? std::nullopt : std::optional(bundle);
    input.dwell = dynamic.watching->lastSeenAt - dynamic.watching->firstSeenAt;
    // The user counts as active with any input in the last 60 seconds.
    input.userActive = idle < Seconds(60);
    input.alreadyPresent = dynamic.isAlreadyPresent(*subject);
    input.alreadyAsked = record && holds(record->askedSubjects, *subject);
    input.rejected = record && holds(record->rejectedSubjects, *subject);
    input.promptCount = record ? record->proactivePromptCount : 0;
    // The time since the last prompt is left unset when no prompt has been made in this launch.
    if (record && record->lastPromptAt) input.sinceLastPrompt = now - *record->lastPromptAt;
    input.surfaceBusy = busy;
    input.outcome = outcome;
    // WorkspaceSuggestion decides from all the inputs. Even when it does not refuse, the question
    // is asked only with the prompts flag also on.
    if (WorkspaceSuggestion::refuse(input)) return;
    if (flags_.workspaceDynamicExplicit() && flags_.workspaceDynamicPrompts()) dynamic.ask(*dynamic.watching, now);
}

void AppDelegate::refreshWorkspaceAddable()
{
    // The addable offer needs the explicit flag, a controller record and a recent workspace
    // foreground; without any of them it is cleared.
    const auto& foreground = driftMonitor_->lastWorkspaceForeground();
    const auto& record = workspaceDynamic_->active();
    if (!flags_.workspaceDynamicExplicit() || !record || !foreground) return panelModel_.setWorkspaceAddable(std::nullopt);
    auto subject = workspaceSubjectOf(foreground->entry, foreground->isSite);
    // A foreground that does not parse, is already present or was rejected is not offered.
    if (!subject || workspaceDynamic_->isAlreadyPresent(*subject) || holds(record->rejectedSubjects, *subject))
        return panelModel_.setWorkspaceAddable(std::nullopt);
    panelModel_.setWorkspaceAddable(PanelModel::WorkspaceAddable{foreground->label, foreground->entry, std::move(*subject)});
}

void AppDelegate::mirrorWorkspaceQuestion()
{
    // Announces at most one ask: only with a question, a live session whose outcome is not empty,
    // no ask already shown and no open coach panel. An open panel returns without clearing.
    // Without a question or usable session, any ask shown is cleared.
    const auto& question = workspaceDynamic_->question();
    const auto live = liveSession();
    if (question && live && !live->outcome.empty()) {
        if (assistant_->workspaceAsk() || (coachPanel_ && coachPanel_->isOpen())) return;
        assistant_->announceWorkspaceAsk(question->label, live->outcome);
        if (coachPanel_) coachPanel_->show();
        return;
    }
    if (assistant_->workspaceAsk()) assistant_->clearWorkspaceAsk();
}

// Answers need a live session, whose commitment the controller uses for a durable add.
void AppDelegate::answerWorkspaceQuestion(WorkspaceCandidateDecision decision)
{
    const auto live = liveSession();
    if (!live) return;
    // When the answer finishes, a note is shown if the outcome gives one for the question path,
    // and the addable offer and question are refreshed.
    workspaceDynamic_->answer(decision, live->commitmentId, weakly([](AppDelegate& self, WorkspaceAddOutcome outcome) {
        if (auto note = outcome.notice(WorkspaceAddOutcome::Via::question)) self.showWorkspaceNote(std::move(*note));
        self.refreshWorkspaceAddable();
        self.mirrorWorkspaceQuestion();
    }));
}

// The note is set at once; each new note re-arms the member timer, so the held handle is for the
// latest note.
void AppDelegate::showWorkspaceNote(std::string note)
{
    panelModel_.setWorkspaceNote(std::move(note));
    // Tells the views once more when the note has run out.
    workspaceNoteTimer_ = seams_.queue.after(PanelModel::kWorkspaceNoteFor, [this] { panelModel_.changed.notify(); });
}

// ---------------------------------------------------------------- Commitment edits

void AppDelegate::addToCommitmentWorkspace(const std::string& commitmentId, const std::vector<std::string>& entries, std::function<void(bool)> done)
{
    // Failures are posted to the main queue as false rather than answered in the caller.
    auto fail = [&queue = seams_.queue](std::function<void(bool)> done) { queue.post([done = std::move(done)] { done(false); }); };
    // A gone delegate or a failed token answers false; otherwise the first attempt starts with one
    // retry allowed.
    backendWiring_.gate->ensureFreshToken([weak = weak_from_this(), commitmentId, entries, fail, done = std::move(done)](TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        if (!self || !token.ok()) return fail(std::move(done));
        self->addToCommitmentWorkspaceAttempt(commitmentId, entries, token.value(), true, std::move(done));
    });
}

// One read and write; a write that lost a race reads once more and writes
// under the fresh guard, so nothing another writer saved is overwritten.
void AppDelegate::addToCommitmentWorkspaceAttempt(const std::string& commitmentId, const std::vector<std::string>& entries, const std::string& token,
    bool first, std::function<void(bool)> done)
{
    // The fetch returns the raw document and its update stamp, which guards the write below. A
    // gone delegate leaves done uncalled; a missing document answers false.
    backendWiring_.supa->fetchCommitmentRaw(commitmentId, token, [weak = weak_from_this(), commitmentId, entries, token, first, done = std::move(done)](
                                                       std::optional<nlohmann::json> document, std::optional<std::string> updatedAt) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (!document) return done(false);
        std::vector<WorkspaceSubject> subjects;
        for (const auto& entry : entries) {
            // Entries that do not parse as subjects still go to the document merge but are not
            // cleared from removed-from-work.
            if (auto subject = WorkspaceSubject::ofEntry(entry)) subjects.push_back(std::move(*subject));
        }
        // Any earlier removal mark for these subjects is cleared before the merge, even when the
        // merge finds nothing to add.
        self->workspaceCoordinator_->clearRemovedFromWork(subjects, commitmentId);
        // A merge that changes nothing means the entries are already there, so no write is made
        // and the add counts as done.
        if (!CommitmentFieldMerge::addToWorkspace(entries, *document)) return done(true);
        self->backendWiring_.supa->updateCommitment(commitmentId, *document, updatedAt, token,
            [weak, commitmentId, entries, token, first, done = std::move(done)](SupabaseClient::CommitmentWrite write) mutable {
                auto self = weak.lock();
                if (!self) return;
                switch (write) {
                // On success, the server context, the session reader and the drift monitor are all
                // refreshed before reporting true.
                case SupabaseClient::CommitmentWrite::ok:
                    self->backendWiring_.supa->callBrain("refresh_context", nlohmann::json::object(), token, [](auto) {});
                    self->sessionWiring_.sessionReader->refreshSoon();
                    self->driftMonitor_->refreshSession();
                    return done(true);
                case SupabaseClient::CommitmentWrite::conflict:
                    // The first conflict re-reads and retries with the same token; a second
                    // conflict answers false.
                    if (first) return self->addToCommitmentWorkspaceAttempt(commitmentId, entries, token, false, std::move(done));
                    return done(false);
                case SupabaseClient::CommitmentWrite::failed: return done(false);
                }
            });
    });
}

void AppDelegate::removeFromCommitmentWorkspace(const std::string& commitmentId, const std::vector<WorkspaceSubject>& subjects)
{
    // An empty list makes no write and no removal marks.
    if (subjects.empty()) return;
    // Subjects are marked removed with the coordinator before the write starts. The mark is
    // cleared on success, or when the document already lacked them; a write that failed after
    // changing the document leaves the marks in place.
    workspaceCoordinator_->noteRemovedFromWork(subjects, commitmentId);
    // Shared by the mutator and the result callback, so the callback can tell a document that
    // needed no change from a real failure.
    auto unchanged = std::make_shared<bool>(false);
    commitmentsWiring_.commitments->writeCommitmentDay(commitmentId, "", "",
        [weak = weak_from_this(), commitmentId, subjects, unchanged](CoachWriteResult result) {
            auto self = weak.lock();
            if (!self) return;
            if (result.ok) {
                self->workspaceCoordinator_->clearRemovedFromWork(subjects, commitmentId);
                self->backendWiring_.calls->callBrainJSON("refresh_context", nlohmann::json::object(), [](auto) {});
                self->driftMonitor_->refreshSession();
            } else if (*unchanged) {
                self->workspaceCoordinator_->clearRemovedFromWork(subjects, commitmentId);
            }
        },
        [subjects, unchanged](nlohmann::json& document) -> std::optional<std::string> {
            if (CommitmentFieldMerge::removeFromWorkspace(subjects, document)) return std::nullopt;
            *unchanged = true;
            return std::string();
        });
}

void AppDelegate::rememberInNamedWorkspace(const std::vector<std::string>& entries)
{
    // Only with explicit dynamic workspaces; entries that do not parse are dropped, and with none
    // left nothing is read or saved.
    if (!flags_.workspaceDynamicExplicit()) return;
    std::vector<std::pair<std::string, WorkspaceSubject>> wanted;
    for (const auto& entry : entries) {
        if (auto subject = WorkspaceSubject::ofEntry(entry)) wanted.emplace_back(entry, std::move(*subject));
    }
    if (wanted.empty()) return;
    const auto& record = workspaceDynamic_->active();
    if (!record) return;
    // The named workspace is picked by the launch's planned subjects alone, with an empty name,
    // from those saved.
    auto workspace = NamedWorkspaceMatch::best("", record->plannedSubjects, workspaceStore_->namedWorkspaces());
    if (!workspace) return;
    std::vector<WorkspaceSubject> present;
    for (const auto& resource : workspace->resources) present.push_back(resource.subject);
    // Each wanted subject not yet present becomes a user-selected resource with a fresh id and the
    // current time. Adding it to present keeps a repeated entry in the same call from being added
    // twice.
    for (auto& [entry, subject] : wanted) {
        if (holds(present, subject)) continue;
        present.push_back(subject);
        workspace->resources.push_back(WorkspaceLaunchResource{Uuid::random(), subject, subject.display(), entry, std::nullopt, std::nullopt,
            WorkspaceResourceSource::userSelected, seams_.clock.now()});
    }
    // Saved whenever a workspace matched, even if every entry was already present.
    workspaceStore_->save(*workspace);
}

// ---------------------------------------------------------------- Put-back

std::optional<PanelModel::WorkspaceLive> AppDelegate::workspaceRecoveryOffer(const std::optional<std::string>& concluded)
{
    // Offers only with workspace launch on and an unfinished record left from the last run.
    if (!flags_.workspaceLaunch()) return std::nullopt;
    const auto record = workspaceCoordinator_->unfinishedFromLastRun();
    if (!record) return std::nullopt;
    // A record tied to a session is withheld while that session is live, unless it is the session
    // just concluded: record "s1", concluded "s1" skips the check and is offered.
    if (record->sessionId && record->sessionId != concluded) {
        const auto live = liveSession();
        if (live && live->sessionId == *record->sessionId) return std::nullopt;
    }
    PanelModel::WorkspaceLive offer;
    offer.mode = record->mode;
    // The put-back offer lists planned subjects by key, whereas the live mirror lists them by
    // display text.
    offer.planned = keys(record->plannedSubjects);
    offer.hidden = hiddenNames(*record);
    offer.ownedWindows = static_cast<int>(record->ownedWindows.size());
    offer.minimizedWindows = static_cast<int>(record->minimizedWindows.size());
    return offer;
}

void AppDelegate::noteRestore(int left)
{
    std::vector<std::string> lines;
    // Up to two sentences, for tabs that kept a window open and for apps left open; either is
    // included only when its count is at least one, joined with a space.
    if (const int kept = workspaceCoordinator_->lastRestoreKeptForTabs(); kept >= 1) lines.push_back(Copy::workspaceRestoreKeptTabs(kept));
    if (left >= 1) lines.push_back(Copy::workspaceRestoreLeft(left));
    if (lines.empty()) return;
    std::string note = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) note += " " + lines[i];
    showWorkspaceNote(std::move(note));
}

void AppDelegate::restoreWorkspace()
{
    // The put-back result turns into a note through noteRestore, using the count of apps left
    // open.
    workspaceCoordinator_->restore(weakly([](AppDelegate& self, WorkspaceLaunchCoordinator::RestoreCounts counts) { self.noteRestore(counts.leftOpen); }));
}

// ---------------------------------------------------------------- Slots

void AppDelegate::fillWorkspaceSlots()
{
    auto& p = panelModel_.actions;
    // Closes the sheet and remembers the mode for this commitment only when the user asked. The
    // start, with the sheet's states and chosen workspace, is stored so the road hooks find it,
    // and the session begins. The draft travels only under unified preparation.
    p.startWorkspace = weakly([](AppDelegate& self, const WorkspacePreflight& preflight, std::optional<WorkspaceMode> mode, bool remember,
                                  const SessionPreparationDraft& draft, const std::vector<WorkspaceResourceState>& states,
                                  const std::optional<NamedWorkspace>& workspace) {
        self.panelModel_.setStartSheet(std::nullopt);
        if (mode && remember) self.workspaceCoordinator_->remember(*mode, preflight);
        self.workspaceStart_ = WorkspaceStart{preflight, states, workspace};
        auto summary = self.startPreflight(preflight);
        self.sessionWiring_.startRoad->beginSession(preflight.commitmentId, mode, std::move(summary),
            self.flags_.unifiedPrepare() ? std::optional(draft) : std::nullopt, {});
    });
    // Cancel clears both the sheet and the starting commitment id, so no start is shown as
    // pending.
    p.cancelWorkspaceStart = weakly([](AppDelegate& self) {
        self.panelModel_.setStartSheet(std::nullopt);
        self.panelModel_.setStartingCommitmentId(std::nullopt);
    });
    // True only with workspace launch on and no named workspace saved yet.
    p.isFirstWorkspace = weakly([](AppDelegate& self) { return self.flags_.workspaceLaunch() && self.workspaceStore_->namedWorkspaces().empty(); });
    p.workspacePicker = [weak = weak_from_this()](std::function<void(std::vector<CatalogApp>, std::optional<WorkspaceTabRef>)> completion) {
        auto self = weak.lock();
        // Gone or with launch off, the picker gets an empty catalogue and no tab.
        if (!self || !self->flags_.workspaceLaunch()) return completion({}, std::nullopt);
        std::optional<WorkspaceTabRef> tab;
        if (self->sensingWiring_.trackerIfMade()) {
            // A tab reference is offered only when the tracker exists and its current tab has a
            // host; it pairs that tab with the frontmost app's bundle id.
            if (auto current = self->sensingWiring_.trackerIfMade()->currentBrowserTab(); current && current->host())
                tab = WorkspaceTabRef{*current->host(), current->url, self->seams_.workspaceSystem.frontmostBundleId()};
        }
        self->readCatalog([tab, completion = std::move(completion)](std::vector<CatalogApp> catalog) mutable { completion(std::move(catalog), tab); });
    };
    p.rememberWorkspaceDestination = weakly([](AppDelegate& self, const std::optional<std::string>& url, const std::string& resourceId,
                                                const std::string& commitmentId) {
        if (self.flags_.workspaceLaunch()) self.workspaceCoordinator_->rememberDestination(url, resourceId, commitmentId);
    });
    p.bindWorkspaceDraft = weakly([](AppDelegate& self, const std::string& draftId, const std::vector<WorkspaceLaunchResource>& resources,
                                      const std::vector<std::string>& commitmentIds, const std::map<std::string, std::string>& fingerprints) {
        // With no commitments to bind, the draft is discarded; otherwise it is saved before being
        // bound with the fingerprints.
        if (!self.flags_.workspaceLaunch()) return;
        if (commitmentIds.empty()) {
            self.workspaceStore_->discardDraft(draftId);
            return;
        }
        self.workspaceStore_->saveDraft(draftId, resources);
        self.workspaceStore_->bindDraft(draftId, commitmentIds, fingerprints);
    });
    p.restoreWorkspace = weakly([](AppDelegate& self) {
        // The offer is cleared before the restore or keep starts, so it is not shown twice.
        self.panelModel_.setWorkspaceRecovery(std::nullopt);
        self.restoreWorkspace();
    });
    p.keepWorkspace = weakly([](AppDelegate& self) {
        self.panelModel_.setWorkspaceRecovery(std::nullopt);
        self.workspaceCoordinator_->keep();
    });
    p.restoreKeptWorkspace = weakly([](AppDelegate& self) {
        if (!self.flags_.workspaceLaunch()) return;
        // The inner callback is also weak, so a restore that finishes after the delegate is gone
        // shows no note.
        self.workspaceCoordinator_->restoreKept(
            self.weakly([](AppDelegate& self, WorkspaceLaunchCoordinator::RestoreCounts counts) { self.noteRestore(counts.leftOpen); }));
    });
    p.addCurrentToWorkspace = weakly([](AppDelegate& self, bool keep) { self.addCurrentToWorkspace(keep); });
    p.rejectCurrentForWorkspace = weakly([](AppDelegate& self) {
        // Rejects the last workspace foreground under the live commitment, or an empty commitment
        // id when no session is live.
        const auto& foreground = self.driftMonitor_->lastWorkspaceForeground();
        const auto subject = foreground ? workspaceSubjectOf(foreground->entry, foreground->isSite) : std::nullopt;
        if (!subject) return;
        const auto live = self.liveSession();
        self.workspaceDynamic_->reject(*subject, live ? live->commitmentId : std::string());
        self.refreshWorkspaceAddable();
    });
    p.answerWorkspaceQuestion = weakly([](AppDelegate& self, WorkspaceCandidateDecision decision) { self.answerWorkspaceQuestion(decision); });
    p.stopAskingWorkspace = weakly([](AppDelegate& self) {
        self.workspaceDynamic_->stopAsking();
        self.mirrorWorkspaceQuestion();
    });

    auto& a = assistantActions_;
    // The assistant shares the panel's answer and stop callables, so both surfaces go through the
    // same code.
    a.answerWorkspaceAsk = p.answerWorkspaceQuestion;
    a.stopAskingWorkspace = p.stopAskingWorkspace;
    // A session-only add; the drift monitor refreshes so the new allowance applies at once.
    a.addToWorkspace = weakly([](AppDelegate& self, const std::string& entry) {
        if (!self.flags_.workspaceLaunch()) return;
        const auto subject = WorkspaceSubject::ofEntry(entry);
        if (!subject) return;
        self.workspaceDynamic_->addForSession(*subject, subject->display());
        self.driftMonitor_->refreshSession();
    });
    // Needs launch on, a live session and a parsable entry; the removal is stored as a restriction
    // for that session's commitment.
    a.removeFromWorkspace = weakly([](AppDelegate& self, const std::string& entry) {
        const auto live = self.liveSession();
        const auto subject = WorkspaceSubject::ofEntry(entry);
        if (!self.flags_.workspaceLaunch() || !live || !subject) return;
        self.backendWiring_.store->restrict(live->commitmentId, subject->key);
        self.driftMonitor_->refreshSession();
    });
    a.restoreWorkspace = weakly([](AppDelegate& self) {
        if (self.flags_.workspaceLaunch()) self.restoreWorkspace();
    });
    a.workspaceName = weakly([](AppDelegate& self, const std::string& id) -> std::optional<std::string> {
        // Linear lookup by id over the saved named workspaces; an unknown id gives no name.
        for (const auto& workspace : self.workspaceStore_->namedWorkspaces()) {
            if (workspace.id == id) return workspace.displayName();
        }
        return std::nullopt;
    });
    // Apps come before sites in the entries passed on. Gone or with launch off, done gets nothing;
    // otherwise the answer waits for the catalogue read.
    a.createWorkspace = [weak = weak_from_this()](const std::optional<std::string>& name, const std::vector<std::string>& apps,
                            const std::vector<std::string>& sites, AssistantActions::SetupCompletion done) {
        auto self = weak.lock();
        if (!self || !self->flags_.workspaceLaunch()) return done(std::nullopt);
        auto entries = apps;
        entries.insert(entries.end(), sites.begin(), sites.end());
        self->readCatalog([weak, name, entries = std::move(entries), done = std::move(done)](std::vector<CatalogApp> catalog) {
            auto self = weak.lock();
            done(self ? self->coachCreateWorkspace(name, entries, catalog) : std::nullopt);
        });
    };
    a.renameWorkspace = weakly([](AppDelegate& self, const std::string& id, const std::string& name) -> std::optional<std::string> {
        if (!self.flags_.workspaceLaunch()) return std::nullopt;
        // Works on a copy: the store changes only if save succeeds, and the earlier name is
        // returned then. A failed save or unknown id gives nothing.
        for (auto workspace : self.workspaceStore_->namedWorkspaces()) {
            if (workspace.id != id) continue;
            auto earlier = std::exchange(workspace.name, name);
            if (!self.workspaceStore_->save(workspace)) return std::nullopt;
            return earlier;
        }
        return std::nullopt;
    });
    a.forgetWorkspace = weakly([](AppDelegate& self, const std::string& id) {
        if (!self.flags_.workspaceLaunch()) return false;
        // False for an unknown id; otherwise the store's own delete result.
        for (const auto& workspace : self.workspaceStore_->namedWorkspaces()) {
            if (workspace.id == id) return self.workspaceStore_->deleteWorkspace(id);
        }
        return false;
    });
}

// Saved only when some entry gave a resource; answers the id and the name
// the coach then says.
std::optional<std::pair<std::string, std::string>> AppDelegate::coachCreateWorkspace(const std::optional<std::string>& name,
    const std::vector<std::string>& entries, const std::vector<CatalogApp>& catalog)
{
    // Each resource and the workspace get ids from Uuid::random; a workspace with no resources is
    // not saved.
    const auto workspace = CoachWorkspace::build(name, entries, catalog, seams_.clock.now(), [] { return Uuid::random(); });
    if (workspace.resources.empty() || !workspaceStore_->save(workspace)) return std::nullopt;
    return std::pair(workspace.id, workspace.displayName());
}

void AppDelegate::addCurrentToWorkspace(bool keep)
{
    // With no parsable foreground the user gets a note. With no live session the call returns
    // silently.
    const auto& foreground = driftMonitor_->lastWorkspaceForeground();
    const auto subject = foreground ? workspaceSubjectOf(foreground->entry, foreground->isSite) : std::nullopt;
    if (!subject) return showWorkspaceNote("Nothing in front of you to add.");
    const auto live = liveSession();
    if (!live) return;
    // Without keep, the subject counts for this session only and the note says whether it was
    // already there.
    if (!keep) {
        const auto outcome = workspaceDynamic_->addForSession(*subject, foreground->label);
        showWorkspaceNote(outcome.kind == WorkspaceAddOutcome::Kind::unchanged ? "Already part of this work." : "Counted for this session.");
        return refreshWorkspaceAddable();
    }
    // With keep, the add is written to the live commitment; the note and addable refresh follow
    // when the controller reports the outcome.
    workspaceDynamic_->addDurably(*subject, foreground->entry, foreground->label, live->commitmentId, weakly([](AppDelegate& self, WorkspaceAddOutcome outcome) {
        if (auto note = outcome.notice(WorkspaceAddOutcome::Via::mainWindow)) self.showWorkspaceNote(std::move(*note));
        self.refreshWorkspaceAddable();
    }));
}
