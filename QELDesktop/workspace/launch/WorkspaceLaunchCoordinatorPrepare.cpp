// The start side of the coordinator: registering a plan and preparing the
// workspace, in three parts (main thread, work queue, main thread).
#include "workspace/launch/WorkspaceLaunchCoordinator.h"

#include "platform/AppFolders.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/Uuid.h"
#include "sensing/BrowserTab.h"
#include "store/FeatureFlags.h"
#include "store/Latency.h"
#include "workspace/launch/BrowserAutomation.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceSystem.h"
#include "workspace/launch/WorkspaceTrace.h"
#include "workspace/model/WorkspaceExclusions.h"

#include <algorithm>
#include <set>

namespace {

// Sentences shown to the user as the degraded reason. The first two come from the feature switches
// checked in prepare. The third comes from the work queue when no separate browser window could be
// made.
constexpr const char* kHidingOff = "Hiding is switched off, so nothing was hidden.";
constexpr const char* kWindowOff = "The new window is switched off, so these opened where they were.";
constexpr const char* kNoOwnWindow = "Your browser could not open a separate window, so these opened in the one you had.";

// True when the record holds anything a restore would undo: hidden apps, windows it owns, or
// windows it minimized.
bool hasPutBack(const ActiveWorkspaceSession& record)
{
    return !record.hiddenApps.empty() || !record.ownedWindows.empty() || !record.minimizedWindows.empty();
}

// The earlier record's put-back lists, so a later restore still finds them.
void carryPutBack(const std::optional<ActiveWorkspaceSession>& earlier, ActiveWorkspaceSession& record)
{
    // Nothing is copied unless the earlier record has something to put back. When it does, the
    // launched apps and the earlier frontmost app come along too, so the new record can replace
    // the earlier one without losing them.
    if (!earlier || !hasPutBack(*earlier)) return;
    record.hiddenApps = earlier->hiddenApps;
    record.ownedWindows = earlier->ownedWindows;
    record.minimizedWindows = earlier->minimizedWindows;
    record.appsLaunchedByZelkor = earlier->appsLaunchedByZelkor;
    record.previousFrontmostBundleId = earlier->previousFrontmostBundleId;
}

// Starts a fresh record with a new launch attempt id and fills the planned subjects and opened
// host keys from the member states. The put-back lists start empty; carryPutBack or finishPrepare
// fills them.
ActiveWorkspaceSession newRecord(const WorkspacePreflight& preflight, const std::optional<std::string>& sessionId, WorkspaceMode mode,
    ActiveWorkspaceSession::State state, WallTime startedAt, const std::vector<WorkspaceMemberState>& states)
{
    ActiveWorkspaceSession record;
    record.launchAttemptId = Uuid::random();
    record.sessionId = sessionId;
    record.commitmentId = preflight.commitmentId;
    record.mode = mode;
    record.state = state;
    record.startedAt = startedAt;
    auto [planned, opened] = WorkspaceLaunchCoordinator::plannedAndOpened(states);
    record.plannedSubjects = std::move(planned);
    record.openedHostKeys = std::move(opened);
    return record;
}

// The address a launchable member opens: its settled destination, else
// (as a site) its own address or its web home, else an app's address.
std::optional<std::string> addressOf(const WorkspaceMemberState& state)
{
    // For a ready member this is its launch URL, which may be absent. A member with no bundle id
    // and no address is reported as failed on the work queue.
    if (state.destination) return state.destination;
    if (state.readiness == WorkspaceReadiness::browser) return state.resource.launchURL ? state.resource.launchURL : state.webHome;
    if (state.readiness == WorkspaceReadiness::ready) return state.resource.launchURL;
    return std::nullopt;
}

// Gives the display name used to keep the browser from being hidden by name. Technology Preview is
// tested first because its id also starts with the Safari prefix. Chromium browsers come from
// BrowserTab's table, and an unknown id gives an empty string.
std::string browserName(const std::string& bundleId)
{
    if (bundleId == "com.apple.SafariTechnologyPreview") return "Safari Technology Preview";
    if (bundleId.starts_with("com.apple.Safari")) return "Safari";
    const auto found = BrowserTab::chromium().find(bundleId);
    return found == BrowserTab::chromium().end() ? std::string() : found->second;
}

bool scriptable(const std::string& bundleId)
{
    // Only Safari variants and browsers in the Chromium table are driven through
    // BrowserAutomation. Any other browser can only open addresses through the system.
    return bundleId.starts_with("com.apple.Safari") || BrowserTab::chromium().count(bundleId) > 0;
}

// Waits for the application to own a window, up to the launch wait.
bool ownsWindowSoon(WorkspaceSystem& system, const std::string& bundleId, const WorkspaceLaunchCoordinator::Pause& pause)
{
    // Checks first and pauses after, so an app that already owns a window returns true at once. If
    // the wait were three steps long, the owners would be checked four times before giving up.
    Seconds waited{0};
    while (system.windowOwners(bundleId).empty()) {
        if (waited >= WorkspaceLaunchCoordinator::kLaunchWait) return false;
        pause(WorkspaceLaunchCoordinator::kLaunchStep);
        waited += WorkspaceLaunchCoordinator::kLaunchStep;
    }
    return true;
}

} // namespace

// Everything the work queue needs, gathered on the calling thread and moved into the task: the
// launchable members, the addresses and browser, the hide and window switches, and the ids and
// names that must stay visible.
struct WorkspaceLaunchCoordinator::PreparePlan {
    MonoTime t0;
    WallTime hideTime;
    std::vector<WorkspaceMemberState> launchable;
    std::vector<std::string> siteAddresses;
    std::optional<std::string> browser;
    bool hide = false;
    bool ownWindow = false;
    // Bundle ids of launchable apps and of the chosen browser; a running app with one of these is
    // not hidden.
    std::set<std::string> keptBundleIds;
    // Matched against running apps' folded names, so a member is kept visible even when it has no
    // bundle id.
    std::set<std::string> keptNames; // folded
    // Points at the coordinator's rules; the work queue uses it only to fold running apps' names.
    const WorkspaceMemberRules* rules = nullptr;
    // The preparing record; finishPrepare adds the outcome to a copy of it and publishes that
    // copy.
    ActiveWorkspaceSession record;
    // Before the work starts, this already holds the skipped and unavailable names and any degrade
    // caused by a switch.
    WorkspacePrepareResult result;
};

// What the work queue did. Lists are by display name, except launched, which holds bundle ids, and
// the window and app lists kept for a later restore.
struct WorkspaceLaunchCoordinator::PrepareOutcome {
    std::vector<std::string> opened;
    std::vector<std::string> failed;
    std::vector<std::string> alreadyOpen;
    std::vector<std::string> launched;
    std::vector<HiddenApp> hidden;
    std::vector<OwnedBrowserWindow> owned;
    std::vector<MinimizedBrowserWindow> minimized;
    std::optional<std::string> degradedReason;
};

// Records a launch-mode session as active straight away, with no opening or hiding. States passed
// in take the place of the preflight's own.
void WorkspaceLaunchCoordinator::registerPlanned(const WorkspacePreflight& preflight, const std::optional<std::string>& sessionId,
    const std::optional<std::vector<WorkspaceMemberState>>& states)
{
    auto record = newRecord(preflight, sessionId, WorkspaceMode::launch, ActiveWorkspaceSession::State::active, clock_.now(),
        states ? *states : preflight.states);
    // Keeps anything an earlier session left to put back, so registering a plan over that session
    // does not lose its restore.
    carryPutBack(currentRecord(), record);
    publish(record);
    store_.saveActive(record);
    changed();
}

// Runs in three steps. On the calling thread it decides the mode, records a preparing session and
// builds the plan. The work queue then opens, arranges and hides. Finally, finishPrepare on the
// main queue publishes the final record and calls done.
void WorkspaceLaunchCoordinator::prepare(const WorkspacePreflight& preflight, const std::optional<std::string>& sessionId,
    WorkspaceMode mode, const std::optional<std::vector<WorkspaceMemberState>>& givenStates,
    std::function<void(const WorkspacePrepareResult&)> done)
{
    PreparePlan plan;
    plan.t0 = clock_.uptime();
    const WallTime startedAt = clock_.now();

    const bool launchOn = flags_.workspaceLaunch();
    const bool hideAllowed = launchOn && flags_.workspaceHide();
    const bool windowAllowed = launchOn && flags_.workspaceFreshBrowser();
    WorkspaceMode inEffect = mode;
    // Only the hide and new-window modes use the switches; plain launch leaves both off. For
    // example, hiding on and window off keeps the mode, sets only plan.hide and reports
    // kWindowOff. Both off falls back to launch and reports kHidingOff.
    if (mode != WorkspaceMode::launch) {
        plan.hide = hideAllowed;
        plan.ownWindow = windowAllowed;
        if (!hideAllowed && !windowAllowed) {
            inEffect = WorkspaceMode::launch;
            plan.result.degradedTo = WorkspaceMode::launch;
        }
        if (!hideAllowed) plan.result.degradedReason = kHidingOff;
        else if (!windowAllowed) plan.result.degradedReason = kWindowOff;
    }

    // States passed in replace the preflight's own for the whole preparation.
    const auto states = givenStates ? *givenStates : preflight.states;
    auto record = newRecord(preflight, sessionId, inEffect, ActiveWorkspaceSession::State::preparing, startedAt, states);
    // A second prepare before a restore keeps what the first put away.
    carryPutBack(currentRecord(), record);
    // Removed members are reported as skipped and are neither opened nor listed as unavailable.
    for (const auto& state : states) {
        if (state.readiness == WorkspaceReadiness::removed) plan.result.skipped.push_back(state.resource.displayName);
    }
    // A frontmost app carried from an earlier record is kept, so restore returns to the app that
    // was in front before the first prepare.
    if (!record.previousFrontmostBundleId) record.previousFrontmostBundleId = system_.frontmostBundleId();

    // Saved as preparing before anything is touched, so the live file already exists while the
    // work queue runs.
    publish(record);
    store_.saveActive(record);
    preparing_ = true;
    changed();

    for (const auto& state : states) {
        switch (state.readiness) {
        case WorkspaceReadiness::ready:
        case WorkspaceReadiness::browser:
            plan.launchable.push_back(state);
            break;
        case WorkspaceReadiness::needsChoice:
        case WorkspaceReadiness::unavailable:
        case WorkspaceReadiness::needsDestination:
            plan.result.unavailable.push_back(state.resource.displayName);
            break;
        case WorkspaceReadiness::removed:
            break;
        }
    }
    // Stamp passed to settleHides, taken before the work queue starts launching.
    plan.hideTime = clock_.now();
    for (const auto& state : plan.launchable) {
        if (state.resource.bundleId) plan.keptBundleIds.insert(*state.resource.bundleId);
    }
    for (const auto& state : states) {
        // Every member that is not removed keeps its name, including members that could not open,
        // so a running app listed as unavailable is not hidden.
        if (state.readiness != WorkspaceReadiness::removed) plan.keptNames.insert(rules_.fold(state.resource.displayName));
    }
    for (const auto& name : alwaysKeep()) plan.keptNames.insert(rules_.fold(name));
    for (const auto& state : plan.launchable) {
        if (auto address = addressOf(state)) plan.siteAddresses.push_back(std::move(*address));
    }
    // A browser is chosen only when something will open by address. The commitment's recipe
    // preference comes first, then the coordinator's preferred browser, and the chosen browser is
    // kept visible by both id and name.
    if (!plan.siteAddresses.empty()) {
        const auto recipe = store_.recipe(preflight.commitmentId);
        plan.browser = recipe && recipe->preferredBrowserBundleId ? recipe->preferredBrowserBundleId : preferredBrowser();
        if (plan.browser) {
            plan.keptBundleIds.insert(*plan.browser);
            plan.keptNames.insert(rules_.fold(browserName(*plan.browser)));
        }
    }
    // A dedicated window is only used when there are addresses to put in it.
    plan.ownWindow = plan.ownWindow && !plan.siteAddresses.empty();
    plan.rules = &rules_;
    plan.record = std::move(record);

    // The plan moves into the work-queue task and then into the main-queue callback. If the
    // coordinator has been released by then, finishPrepare does not run and done is never called.
    work_.async([weak = weak_from_this(), plan = std::move(plan), &system = system_, &browser = browser_, pause = pause_, &main = main_,
                    done = std::move(done)]() mutable {
        auto outcome = prepareOnWorkQueue(plan, system, browser, pause);
        main.post([weak, plan = std::move(plan), outcome = std::move(outcome), done = std::move(done)]() mutable {
            if (auto self = weak.lock()) self->finishPrepare(plan, std::move(outcome), done);
        });
    });
}

WorkspaceLaunchCoordinator::PrepareOutcome WorkspaceLaunchCoordinator::prepareOnWorkQueue(const PreparePlan& plan, WorkspaceSystem& system,
    BrowserAutomation& browser, const Pause& pause)
{
    PrepareOutcome out;
    // Opens one address in the chosen browser, or through the system default when no browser was
    // chosen. With a browser, the site counts as opened only once that browser owns a window
    // within the launch wait.
    const auto openSite = [&](const std::string& name, const std::string& address) {
        if (!system.open(address, plan.browser)) {
            out.failed.push_back(name);
            return;
        }
        const bool shows = !plan.browser || ownsWindowSoon(system, *plan.browser, pause);
        (shows ? out.opened : out.failed).push_back(name);
    };

    std::vector<std::pair<std::string, std::string>> setAside; // name, address
    for (const auto& state : plan.launchable) {
        const auto& resource = state.resource;
        if (resource.bundleId) {
            // Checked before launching, so an app that already had a window is reported as already
            // open rather than opened.
            const bool hadWindow = !system.windowOwners(*resource.bundleId).empty();
            if (!system.launch(*resource.bundleId) || !ownsWindowSoon(system, *resource.bundleId, pause)) {
                out.failed.push_back(resource.displayName);
                continue;
            }
            // Recorded for every successful launch, including apps that were already running.
            out.launched.push_back(*resource.bundleId);
            (hadWindow ? out.alreadyOpen : out.opened).push_back(resource.displayName);
            continue;
        }
        const auto address = addressOf(state);
        if (!address) {
            out.failed.push_back(resource.displayName);
        } else if (plan.ownWindow) {
            setAside.emplace_back(resource.displayName, *address);
        } else {
            openSite(resource.displayName, *address);
        }
    }

    if (plan.ownWindow) {
        const bool canDrive = plan.browser && scriptable(*plan.browser);
        // When hiding, the browser's existing windows are put away before the new window opens, so
        // they can be brought back if it fails.
        if (canDrive && plan.hide) out.minimized = browser.putAwayWindows(*plan.browser);
        std::optional<OwnedBrowserWindow> window;
        if (canDrive) window = browser.openWorkspaceWindow(*plan.browser, plan.siteAddresses);
        if (window) {
            out.owned.push_back(*window);
            if (plan.hide) {
                // Windows minimized at this point are added once each, matched by window id
                // against the windows already put away.
                for (auto& other : browser.minimizeOtherWindows(*plan.browser, *window)) {
                    const bool listed = std::any_of(out.minimized.begin(), out.minimized.end(),
                        [&](const MinimizedBrowserWindow& m) { return m.windowId == other.windowId; });
                    if (!listed) out.minimized.push_back(std::move(other));
                }
            }
            // Held sites count as opened because the new window was made with every site address.
            for (const auto& [name, address] : setAside) out.opened.push_back(name);
        } else {
            // With no window, the windows already put away are restored, the held sites open one
            // by one, and the user is told why.
            for (const auto& minimized : out.minimized) browser.restoreMinimized(minimized);
            out.minimized.clear();
            for (const auto& [name, address] : setAside) openSite(name, address);
            out.degradedReason = kNoOwnWindow;
        }
    }

    if (plan.hide) {
        std::vector<HideCandidate> candidates;
        for (const auto& app : system.runningApps()) {
            // Not hidden: this program itself, the fixed exclusion list, and any app matching a
            // kept bundle id or a kept folded name.
            if (app.bundleId == AppFolders::kAppId || WorkspaceExclusions::neverHide().contains(app.bundleId)) continue;
            if (plan.keptBundleIds.contains(app.bundleId) || plan.keptNames.contains(plan.rules->fold(app.name))) continue;
            HideCandidate candidate{app.bundleId, app.name, false};
            // A full-screen app leaves full screen before hiding and is flagged, so restore can
            // put it back into full screen.
            if (system.fullScreenWindowCount(app.bundleId) > 0) {
                system.leaveFullScreen(app.bundleId);
                candidate.wasFullScreen = true;
            }
            candidates.push_back(std::move(candidate));
        }
        out.hidden = settleHides(candidates, system, pause, plan.hideTime);
    }

    // Only the first launchable member with a bundle id is considered. If it owns a window, it is
    // unhidden and brought to the front; either way the loop stops there.
    for (const auto& state : plan.launchable) {
        if (!state.resource.bundleId) continue;
        if (!system.windowOwners(*state.resource.bundleId).empty()) {
            system.unhide(*state.resource.bundleId);
            system.activate(*state.resource.bundleId);
        }
        break;
    }
    return out;
}

void WorkspaceLaunchCoordinator::finishPrepare(const PreparePlan& plan, PrepareOutcome outcome,
    const std::function<void(const WorkspacePrepareResult&)>& done)
{
    // Starts from the plan's result, which carries skipped, unavailable and any switch-caused
    // degrade. A reason from the work queue replaces the plan's reason.
    auto result = plan.result;
    result.opened = std::move(outcome.opened);
    result.failed = std::move(outcome.failed);
    result.alreadyOpen = std::move(outcome.alreadyOpen);
    for (const auto& app : outcome.hidden) result.hidden.push_back(app.displayName);
    result.minimizedWindows = static_cast<int>(outcome.minimized.size());
    if (outcome.degradedReason) result.degradedReason = outcome.degradedReason;

    // What this prepare did joins what an earlier one left to put back.
    auto record = plan.record;
    // Bundle ids join the record's launched list once each.
    for (auto& id : outcome.launched) {
        if (std::find(record.appsLaunchedByZelkor.begin(), record.appsLaunchedByZelkor.end(), id) == record.appsLaunchedByZelkor.end())
            record.appsLaunchedByZelkor.push_back(std::move(id));
    }
    // Hidden apps are matched by bundle id, so an app hidden by both prepares keeps its earlier
    // entry and that entry's full-screen flag.
    for (auto& app : outcome.hidden) {
        const bool listed = std::any_of(record.hiddenApps.begin(), record.hiddenApps.end(),
            [&](const HiddenApp& h) { return h.bundleId == app.bundleId; });
        if (!listed) record.hiddenApps.push_back(std::move(app));
    }
    // Owned and minimized windows are appended without a duplicate check.
    for (auto& window : outcome.owned) record.ownedWindows.push_back(std::move(window));
    for (auto& window : outcome.minimized) record.minimizedWindows.push_back(std::move(window));
    // Any failure or any degraded reason, including a switch being off, marks the session
    // degraded. For example, hiding switched off gives degraded even when every member opened.
    record.state = !result.failed.empty() || result.degradedReason ? ActiveWorkspaceSession::State::degraded
                                                                    : ActiveWorkspaceSession::State::active;

    publish(record);
    store_.saveActive(record);
    preparing_ = false;
    lastResult_ = result;
    changed();
    // Notes go out only when a listener is set, one call per note, built from the opened and
    // hidden names and the minimized count.
    if (onDid) {
        for (const auto& note : didNotes(result.opened, result.hidden, result.minimizedWindows)) onDid(note.kind, note.detail);
    }
    // The latency sample counts as a success only when nothing failed.
    latency_.record("workspace_prepare", plan.t0, result.failed.empty());
    trace_.log("workspace", "prepare opened={} failed={} hidden={} minimized={}", static_cast<int>(result.opened.size()),
        static_cast<int>(result.failed.size()), static_cast<int>(result.hidden.size()), result.minimizedWindows);
    if (done) done(result);
}
