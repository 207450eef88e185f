/*
 * Builds a commitment's workspace preflight and answers questions about an active session.
 * Preflight drops subjects the recipe marks removed from work, resolves the typed apps and sites,
 * picks a named workspace and merges its members, then gets one readiness state per resource. The
 * static rules (dedupe by app, settling hides, promotion filter, planned and opened split, notes)
 * take their inputs as arguments and read no coordinator state. The membership queries read only
 * `active_`, which `publish` replaces. `currentRecord` falls back to the store when nothing is
 * published.
 */
#include "workspace/launch/WorkspaceLaunchCoordinator.h"

#include "judgement/BrowserCatalog.h"
#include "judgement/WorkspaceTruth.h"
#include "platform/Utf8Text.h"
#include "sensing/BrowserTab.h"
#include "records/WorkspaceFingerprint.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceSystem.h"
#include "workspace/model/NamedWorkspaceMatch.h"

#include <algorithm>
#include <set>

// `Parts` carries references, so every bound service must outlive the coordinator; only `pause` is
// moved in.
WorkspaceLaunchCoordinator::WorkspaceLaunchCoordinator(Parts parts)
    : system_(parts.system), browser_(parts.browser), browsers_(parts.browsers), store_(parts.store), rules_(parts.rules), flags_(parts.flags),
      latency_(parts.latency), trace_(parts.trace), main_(parts.main), work_(parts.work), clock_(parts.clock),
      pause_(std::move(parts.pause))
{
}

// `onChange` may be unset, in which case a change notifies nobody.
void WorkspaceLaunchCoordinator::changed() const
{
    if (onChange) onChange();
}

// Replaces the published record without calling `changed`.
void WorkspaceLaunchCoordinator::publish(std::optional<ActiveWorkspaceSession> record)
{
    active_ = std::move(record);
}

std::optional<ActiveWorkspaceSession> WorkspaceLaunchCoordinator::currentRecord() const
{
    // A published record shadows the one on disk, even if the disk copy is newer.
    if (active_) return active_;
    return store_.loadActive();
}

// ---- Preflight

namespace {

// The typed apps and sites without the subjects removed from this work.
std::pair<std::vector<std::string>, std::vector<std::string>> withoutRemoved(const std::vector<std::string>& apps,
    const std::vector<std::string>& sites, const std::vector<WorkspaceSubject>& removed)
{
    // With nothing removed, both lists come back as copies, untrimmed and unfiltered.
    if (removed.empty()) return {apps, sites};
    const auto keep = [&](const std::vector<std::string>& entries) {
        std::vector<std::string> out;
        for (const auto& entry : entries) {
            // Blank entries are dropped. Entries that yield no subject are kept. Kept entries keep
            // their original untrimmed text, so " Notes " passes through with its spaces.
            const auto trimmed = Utf8Text::trimmed(entry);
            if (trimmed.empty()) continue;
            const auto subject = WorkspaceSubject::ofEntry(trimmed);
            if (subject && std::find(removed.begin(), removed.end(), *subject) != removed.end()) continue;
            out.push_back(entry);
        }
        return out;
    };
    return {keep(apps), keep(sites)};
}

} // namespace

std::optional<WorkspacePreflight> WorkspaceLaunchCoordinator::preflight(const PreflightRequest& request) const
{
    const auto recipe = store_.recipe(request.commitmentId);
    const auto removed = recipe && recipe->removedFromWork ? *recipe->removedFromWork : std::vector<WorkspaceSubject>{};
    // Filtering comes before the fingerprint and the resolve, so a removed subject changes
    // neither.
    const auto [apps, sites] = withoutRemoved(request.apps, request.sites, removed);
    const auto fingerprint = WorkspaceFingerprint::of(apps, sites);
    auto resources = rules_.resolve(apps, sites, request.catalog, recipe ? recipe->resources : std::vector<WorkspaceLaunchResource>{},
        clock_.now());

    // The preferred id wins only if a stored workspace has it. An unknown id falls through to the
    // best match.
    const auto named = store_.namedWorkspaces(); // most recently used first
    std::optional<NamedWorkspace> chosen;
    if (request.preferWorkspaceId) {
        for (const auto& workspace : named) {
            if (workspace.id == *request.preferWorkspaceId) {
                chosen = workspace;
                break;
            }
        }
    }
    if (!chosen) chosen = NamedWorkspaceMatch::best(fingerprint, NamedWorkspaceMatch::subjectsOf(resources), named);

    // `own` and `ownSubjects` hold only the commitment's resolved subjects, in first-seen order,
    // taken before the chosen workspace's members are appended.
    SubjectSet own;
    std::vector<WorkspaceSubject> ownSubjects;
    for (const auto& resource : resources) {
        if (own.insert(resource.subject).second) ownSubjects.push_back(resource.subject);
    }
    if (chosen) {
        // A copy is used so that workspace members whose subject is already present are skipped
        // while `own` stays the commitment's own.
        SubjectSet present = own;
        for (const auto& resource : chosen->resources) {
            if (present.insert(resource.subject).second) resources.push_back(resource);
        }
    }
    // An empty list fails the preflight unless the request allows an empty workspace.
    if (resources.empty() && !request.allowEmptyWorkspace) return std::nullopt;

    WorkspacePreflight out;
    // The remembered mode carries over only while the recipe's fingerprint equals this one, so
    // typing a different app or site drops it.
    if (recipe && recipe->semanticFingerprint == fingerprint) out.preferredMode = recipe->preferredMode;

    // The workspace's destinations come first, and the recipe's entries overwrite any with the
    // same resource id.
    auto destinations = chosen ? chosen->destinations : std::map<std::string, std::string>{};
    if (recipe) {
        for (const auto& [id, address] : recipe->destinations) destinations[id] = address;
    }
    std::vector<WorkspaceMemberState> states;
    for (const auto& resource : resources) {
        const auto found = destinations.find(resource.id);
        const auto destination = found == destinations.end() ? std::nullopt : std::optional<std::string>(found->second);
        states.push_back(rules_.readiness(resource, request.catalog, request.firstAction, request.definitionOfDone, destination));
    }
    // After states are deduped by app, resources whose id no longer has a state are erased, so
    // both lists describe the same members.
    states = dedupeByApp(states);
    std::erase_if(resources, [&](const WorkspaceLaunchResource& resource) {
        return std::none_of(states.begin(), states.end(), [&](const WorkspaceMemberState& s) { return s.resource.id == resource.id; });
    });

    if (!chosen) {
        const auto subjects = NamedWorkspaceMatch::subjectsOf(resources);
        const SubjectSet distinct(subjects.begin(), subjects.end());
        // A discovery is announced only with no chosen workspace, at least two distinct subjects
        // and a matching provisional shape. A single site gives false whatever shapes exist.
        out.willDiscoverWorkspace = distinct.size() >= 2
            && NamedWorkspaceMatch::bestShape(fingerprint, subjects, store_.provisionalShapes()).has_value();
    }

    out.commitmentId = request.commitmentId;
    out.title = request.title;
    out.resources = std::move(resources);
    out.states = std::move(states);
    out.semanticFingerprint = fingerprint;
    out.workspace = std::move(chosen);
    out.ownSubjects = std::move(ownSubjects);
    out.definitionOfDone = request.definitionOfDone;
    out.minimumProgress = request.minimumProgress;
    out.firstAction = request.firstAction;
    out.plannedMinutes = request.plannedMinutes;
    return out;
}

// ---- Rules of their own

std::vector<WorkspaceMemberState> WorkspaceLaunchCoordinator::dedupeByApp(const std::vector<WorkspaceMemberState>& states)
{
    // Bundle ids compare lowercased and the first state wins. "com.x.Mail" then "COM.X.MAIL" keeps
    // only the first, while states without a bundle id are always kept.
    std::set<std::string> seen;
    std::vector<WorkspaceMemberState> out;
    for (const auto& state : states) {
        if (state.resource.bundleId && !seen.insert(Utf8Text::lowercased(*state.resource.bundleId)).second) continue;
        out.push_back(state);
    }
    return out;
}

std::vector<HiddenApp> WorkspaceLaunchCoordinator::settleHides(const std::vector<HideCandidate>& candidates, WorkspaceSystem& system,
    const Pause& pause, WallTime now)
{
    // No candidates means no pauses and no calls into the system.
    if (candidates.empty()) return {};
    constexpr Seconds kFullScreenSettle{0.8};
    constexpr Seconds kHideSettle{0.35};

    // Full-screen candidates get one settle wait. Any still showing full-screen windows are asked
    // once to leave, with a second wait, and hiding then goes ahead regardless.
    if (std::any_of(candidates.begin(), candidates.end(), [](const HideCandidate& c) { return c.wasFullScreen; })) {
        pause(kFullScreenSettle);
        std::vector<std::string> still;
        for (const auto& candidate : candidates) {
            if (candidate.wasFullScreen && system.fullScreenWindowCount(candidate.bundleId) > 0) still.push_back(candidate.bundleId);
        }
        if (!still.empty()) {
            for (const auto& bundleId : still) system.leaveFullScreen(bundleId);
            pause(kFullScreenSettle);
        }
    }

    const auto record = [&](const HideCandidate& candidate) {
        // Every record takes the reason workspace and the single `now` passed in, not the time
        // each hide landed.
        return HiddenApp{candidate.bundleId, candidate.displayName, HiddenApp::Reason::workspace, now, candidate.wasFullScreen};
    };
    // Each candidate is hidden, checked after a short wait, and the ones not yet hidden get
    // exactly one more hide and check. Any still visible are left out of the result.
    for (const auto& candidate : candidates) system.hide(candidate.bundleId);
    pause(kHideSettle);
    std::vector<HiddenApp> hidden;
    std::vector<HideCandidate> retry;
    for (const auto& candidate : candidates) {
        if (system.isHidden(candidate.bundleId)) hidden.push_back(record(candidate));
        else retry.push_back(candidate);
    }
    if (retry.empty()) return hidden;
    for (const auto& candidate : retry) system.hide(candidate.bundleId);
    pause(kHideSettle);
    for (const auto& candidate : retry) {
        if (system.isHidden(candidate.bundleId)) hidden.push_back(record(candidate));
    }
    return hidden;
}

bool WorkspaceLaunchCoordinator::appName(std::string_view name, const std::vector<std::string>& candidates)
{
    return WorkspaceTruth::appNameMatchesAnyOf(name, candidates);
}

std::vector<WorkspaceLaunchResource> WorkspaceLaunchCoordinator::promotable(const std::vector<WorkspaceLaunchResource>& resources,
    const SubjectSet& before, const SubjectSet& kept)
{
    std::vector<WorkspaceLaunchResource> out;
    // A resource that is not a resolved guess always passes. A guess passes only if its subject
    // was in `before` and is also in `kept`, so a guess seen once is held back.
    for (const auto& resource : resources) {
        if (resource.source != WorkspaceResourceSource::resolvedGuess
            || (before.contains(resource.subject) && kept.contains(resource.subject)))
            out.push_back(resource);
    }
    return out;
}

std::pair<std::vector<WorkspaceSubject>, std::vector<std::string>> WorkspaceLaunchCoordinator::plannedAndOpened(
    const std::vector<WorkspaceMemberState>& states)
{
    std::vector<WorkspaceSubject> planned;
    std::set<std::string> keys;
    for (const auto& state : states) {
        // Removed rows are skipped in both passes. `planned` keeps repeats, while `keys` holds
        // subject keys regardless of kind.
        if (state.readiness == WorkspaceReadiness::removed) continue;
        planned.push_back(state.resource.subject);
        keys.insert(state.resource.subject.key);
    }
    std::vector<std::string> opened;
    for (const auto& state : states) {
        if (state.readiness == WorkspaceReadiness::removed) continue;
        // An allowance key counts as opened when no planned subject has that key. The same key can
        // appear once per state that lists it.
        for (const auto& key : state.allowanceKeys) {
            if (!keys.contains(key)) opened.push_back(key);
        }
    }
    return {planned, opened};
}

std::vector<WorkspaceLaunchCoordinator::Note> WorkspaceLaunchCoordinator::didNotes(const std::vector<std::string>& opened,
    const std::vector<std::string>& hidden, int minimizedWindows)
{
    std::vector<Note> notes;
    // The opened note appears only when the names call yields a value. The put-away note appears
    // whenever anything was hidden or any window minimised, even with an empty hidden list.
    if (auto names = ZelkorDid::names(opened)) notes.push_back({ZelkorDid::Kind::opened, std::move(names)});
    if (!hidden.empty() || minimizedWindows > 0) notes.push_back({ZelkorDid::Kind::putAway, ZelkorDid::names(hidden)});
    return notes;
}

std::optional<std::string> WorkspaceLaunchCoordinator::preferredBrowser() const
{
    if (auto fallback = system_.defaultBrowserBundleId(); fallback && browsers_.isBrowser(*fallback)) return fallback;
    const auto running = system_.runningApps();
    for (const auto& app : running) {
        // The second pass also accepts any bundle id starting with the Safari prefix. Among
        // several matches, the order of `runningApps` decides.
        if (app.bundleId.starts_with("com.apple.Safari") || BrowserTab::chromium().count(app.bundleId) > 0) return app.bundleId;
    }
    for (const auto& app : running) {
        if (browsers_.isBrowser(app.bundleId)) return app.bundleId;
    }
    return std::nullopt;
}

// ---- Membership while a session runs

namespace {

std::string withoutWww(std::string text)
{
    text = Utf8Text::lowercased(text);
    for (auto at = text.find("www."); at != std::string::npos; at = text.find("www.")) text.erase(at, 4);
    return text;
}

std::vector<WorkspaceSubject> workspaceSubjects(const ActiveWorkspaceSession& record)
{
    // Planned subjects first, then the effective additions, with no deduplication.
    auto subjects = record.plannedSubjects;
    for (auto& added : record.effectiveAdditions()) subjects.push_back(std::move(added));
    return subjects;
}

} // namespace

bool WorkspaceLaunchCoordinator::isWorkspaceSite(const std::string& host) const
{
    if (!active_) return false;
    const auto h = withoutWww(host);
    // A host that normalises to empty never matches.
    if (h.empty()) return false;
    for (const auto& subject : workspaceSubjects(*active_)) {
        if (subject.kind != WorkspaceSubject::Kind::website) continue;
        const auto k = withoutWww(subject.key);
        // Website keys shorter than four characters after normalising are ignored.
        if (k.size() < 4) continue;
        // Host "mail.example.com" matches key "example.com" as a subdomain. Host "example.com"
        // matches key "example.com/docs" as a path under it.
        if (h == k || h.ends_with("." + k) || k.ends_with("." + h) || k.starts_with(h + "/")) return true;
    }
    return false;
}

bool WorkspaceLaunchCoordinator::isWorkspaceApp(const std::string& name) const
{
    if (!active_) return false;
    std::vector<std::string> keys;
    for (const auto& subject : workspaceSubjects(*active_)) {
        // Only app-kind subjects are offered to the name matcher.
        if (subject.kind == WorkspaceSubject::Kind::app) keys.push_back(subject.key);
    }
    return appName(name, keys);
}

bool WorkspaceLaunchCoordinator::mayReturnTo(const std::string& bundleId) const
{
    // With no session every app may return. In a session only an app hidden for the workspace is
    // held back, while enforcement hides do not block.
    if (!active_) return true;
    return std::none_of(active_->hiddenApps.begin(), active_->hiddenApps.end(), [&](const HiddenApp& app) {
        return app.bundleId == bundleId && app.reason == HiddenApp::Reason::workspace;
    });
}

void WorkspaceLaunchCoordinator::recordEnforcementHide(const std::string& bundleId, const std::string& displayName)
{
    if (!active_) return;
    auto& hidden = active_->hiddenApps;
    // Any existing entry for the bundle, whatever its reason, stops a second record, so a
    // workspace hide is never relabelled as enforcement.
    if (std::any_of(hidden.begin(), hidden.end(), [&](const HiddenApp& app) { return app.bundleId == bundleId; })) return;
    hidden.push_back({bundleId, displayName, HiddenApp::Reason::enforcement, clock_.now(), false});
    // The record is saved before `changed` fires, so listeners see the persisted state.
    store_.saveActive(*active_);
    changed();
}
