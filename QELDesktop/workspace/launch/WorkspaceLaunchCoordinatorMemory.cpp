// What the coordinator remembers between sessions: recipes per commitment,
// named workspaces taught by starts, and shapes promoted on their second
// sighting. Main thread; reads and writes go through the store.
#include "workspace/launch/WorkspaceLaunchCoordinator.h"

#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/model/NamedWorkspaceMatch.h"
#include "workspace/model/WorkspaceURL.h"

#include <algorithm>

namespace {

std::string memberKey(const WorkspaceSubject& subject)
{
    // The kind's raw value and the key joined by a colon; this is the key of `pendingMembers`.
    return std::string(WorkspaceSubjectKinds::rawValue(subject.kind)) + ":" + subject.key;
}

WorkspaceLaunchCoordinator::SubjectSet subjectSet(const std::vector<WorkspaceLaunchResource>& resources)
{
    WorkspaceLaunchCoordinator::SubjectSet out;
    for (const auto& resource : resources) out.insert(resource.subject);
    return out;
}

} // namespace

WorkspaceLaunchRecipe WorkspaceLaunchCoordinator::recipeOrNew(const std::string& commitmentId) const
{
    // A missing recipe yields an empty one stamped now, which is not saved here.
    if (auto recipe = store_.recipe(commitmentId)) return *recipe;
    return WorkspaceLaunchRecipe::empty(commitmentId, clock_.now());
}

NamedWorkspace WorkspaceLaunchCoordinator::learn(NamedWorkspace workspace, const std::vector<WorkspaceLaunchResource>& members,
    const SubjectSet& planned)
{
    auto known = subjectSet(workspace.resources);
    std::set<std::string> knownApps;
    for (const auto& resource : workspace.resources) {
        if (resource.bundleId) knownApps.insert(Utf8Text::lowercased(*resource.bundleId));
    }
    auto pending = workspace.pendingMembers.value_or(std::map<std::string, std::int64_t>{});
    // Members already known by subject or by lowercased bundle id are skipped, as are unplanned
    // members and resolved guesses.
    for (const auto& member : members) {
        if (known.contains(member.subject)) continue;
        if (member.bundleId && knownApps.contains(Utf8Text::lowercased(*member.bundleId))) continue;
        if (!planned.contains(member.subject) || member.source == WorkspaceResourceSource::resolvedGuess) continue;
        const auto key = memberKey(member.subject);
        const auto found = pending.find(key);
        // A missing or below-one count counts as unseen. The first sighting records 1 and the
        // second adds the member and clears its count, so a member seen at two starts joins at the
        // second.
        if (found == pending.end() || found->second < 1) {
            pending[key] = 1; // a new member joins on its second sighting
            continue;
        }
        workspace.resources.push_back(member);
        // Updating `known` and `knownApps` stops a later member with the same subject or app from
        // being added in the same pass.
        known.insert(member.subject);
        if (member.bundleId) knownApps.insert(Utf8Text::lowercased(*member.bundleId));
        pending.erase(key);
    }
    // An emptied pending map is stored as absent rather than empty.
    workspace.pendingMembers = pending.empty() ? std::nullopt : std::optional(pending);
    return workspace;
}

std::optional<NamedWorkspace> WorkspaceLaunchCoordinator::rememberStart(const WorkspacePreflight& preflight,
    const std::optional<std::vector<WorkspaceMemberState>>& states, const std::optional<NamedWorkspace>& chosen,
    const std::function<std::string()>& newId)
{
    const auto makeId = newId ? newId : [] { return Uuid::random(); };
    // Given states replace the preflight's, removed rows are dropped and app duplicates deduped.
    // If nothing is left, nothing is saved.
    auto kept = states ? *states : preflight.states;
    std::erase_if(kept, [](const WorkspaceMemberState& s) { return s.readiness == WorkspaceReadiness::removed; });
    std::vector<WorkspaceLaunchResource> members;
    for (const auto& state : dedupeByApp(kept)) members.push_back(state.resource);
    if (members.empty()) return std::nullopt;

    const WallTime now = clock_.now();
    const auto& fingerprint = preflight.semanticFingerprint;
    const auto recipe = store_.recipe(preflight.commitmentId);
    const auto destinations = recipe ? recipe->destinations : std::map<std::string, std::string>{};
    const auto subjects = NamedWorkspaceMatch::subjectsOf(members);

    // Order of choice: the passed workspace, then the preflight's, then the best stored match.
    auto candidate = chosen ? chosen : preflight.workspace;
    if (!candidate) candidate = NamedWorkspaceMatch::best(fingerprint, subjects, store_.namedWorkspaces());
    if (candidate) {
        // Learning runs on the stored copy. A candidate no longer in the store falls through to
        // the provisional path.
        if (auto stored = store_.namedWorkspace(candidate->id)) {
            auto taught = learn(*stored, members, subjectSet(preflight.resources));
            for (const auto& [id, address] : destinations) taught.destinations[id] = address;
            taught.lastUsedAt = now;
            taught.useCount += 1;
            auto& prints = taught.fingerprints;
            // Empty and already-known fingerprints are skipped. At twelve, the new one is appended
            // and the oldest erased, leaving twelve.
            if (!fingerprint.empty() && std::find(prints.begin(), prints.end(), fingerprint) == prints.end()) {
                const bool full = prints.size() >= kMaxFingerprints;
                prints.push_back(fingerprint);
                if (full) prints.erase(prints.begin());
            }
            store_.save(taught);
            return taught;
        }
    }

    auto shape = NamedWorkspaceMatch::bestShape(fingerprint, subjects, store_.provisionalShapes());
    // An unmatched start opens a fresh provisional shape seen once and names nothing yet.
    if (!shape) {
        ProvisionalWorkspaceShape fresh;
        fresh.version = 1;
        fresh.id = makeId();
        if (!fingerprint.empty()) fresh.fingerprints.push_back(fingerprint);
        fresh.resources = members;
        fresh.destinations = destinations;
        fresh.firstSeenAt = now;
        fresh.lastSeenAt = now;
        fresh.seenCount = 1;
        store_.saveProvisional(fresh);
        return std::nullopt;
    }

    const auto before = subjectSet(shape->resources);
    // Members join the shape by subject. Destinations overwrite, and fingerprints here grow
    // without the cap.
    auto present = before;
    for (const auto& member : members) {
        if (present.insert(member.subject).second) shape->resources.push_back(member);
    }
    for (const auto& [id, address] : destinations) shape->destinations[id] = address;
    if (!fingerprint.empty() && std::find(shape->fingerprints.begin(), shape->fingerprints.end(), fingerprint) == shape->fingerprints.end())
        shape->fingerprints.push_back(fingerprint);
    shape->lastSeenAt = now;
    shape->seenCount += 1;

    // `before` is the shape before this merge and `kept` is this start's members. Promotion needs
    // a second sighting and at least two promotable resources.
    const auto ready = promotable(shape->resources, before, subjectSet(members));
    if (shape->seenCount < 2 || ready.size() < 2) {
        store_.saveProvisional(*shape);
        return std::nullopt;
    }
    NamedWorkspace promoted;
    promoted.version = 1;
    promoted.id = makeId();
    // At most the first 24 promotable resources, and the newest 12 fingerprints.
    promoted.resources.assign(ready.begin(), ready.begin() + static_cast<std::ptrdiff_t>(std::min(ready.size(), kMaxPromoted)));
    promoted.destinations = shape->destinations;
    const auto& prints = shape->fingerprints;
    promoted.fingerprints.assign(prints.end() - static_cast<std::ptrdiff_t>(std::min(prints.size(), kMaxFingerprints)), prints.end());
    promoted.createdAt = shape->firstSeenAt;
    promoted.updatedAt = now;
    promoted.lastUsedAt = now;
    // Use count inherits the sightings. The provisional shape is removed before the named
    // workspace is saved.
    promoted.useCount = shape->seenCount;
    store_.removeProvisional(shape->id);
    store_.save(promoted);
    return promoted;
}

void WorkspaceLaunchCoordinator::remember(WorkspaceMode mode, const WorkspacePreflight& preflight)
{
    auto recipe = recipeOrNew(preflight.commitmentId);
    recipe.preferredMode = mode;
    recipe.semanticFingerprint = preflight.semanticFingerprint;
    // Mode, fingerprint and resources are overwritten, while destinations and the removed list
    // keep their stored values.
    recipe.resources = preflight.resources;
    store_.save(recipe);
}

void WorkspaceLaunchCoordinator::rememberDestination(const std::optional<std::string>& address, const std::string& resourceId,
    const std::string& commitmentId)
{
    auto recipe = recipeOrNew(commitmentId);
    // An absent address, or one that fails sanitising, erases the destination instead of storing
    // it.
    if (auto cleaned = WorkspaceURL::sanitize(address.value_or(std::string()))) recipe.destinations[resourceId] = *cleaned;
    else recipe.destinations.erase(resourceId);
    recipe.updatedAt = clock_.now();
    store_.save(recipe);
}

void WorkspaceLaunchCoordinator::noteRemovedFromWork(const std::vector<WorkspaceSubject>& subjects, const std::string& commitmentId)
{
    // An empty list creates no recipe. New subjects are appended once each, keeping earlier order.
    if (subjects.empty()) return;
    auto recipe = recipeOrNew(commitmentId);
    auto removed = recipe.removedFromWork.value_or(std::vector<WorkspaceSubject>{});
    for (const auto& subject : subjects) {
        if (std::find(removed.begin(), removed.end(), subject) == removed.end()) removed.push_back(subject);
    }
    recipe.removedFromWork = std::move(removed);
    store_.save(recipe);
}

void WorkspaceLaunchCoordinator::clearRemovedFromWork(const std::vector<WorkspaceSubject>& subjects, const std::string& commitmentId)
{
    auto recipe = store_.recipe(commitmentId);
    // Nothing is saved when no recipe or list exists or nothing matched. An emptied list is stored
    // as absent.
    if (!recipe || !recipe->removedFromWork) return;
    auto removed = *recipe->removedFromWork;
    const auto before = removed.size();
    std::erase_if(removed, [&](const WorkspaceSubject& s) { return std::find(subjects.begin(), subjects.end(), s) != subjects.end(); });
    if (removed.size() == before) return;
    recipe->removedFromWork = removed.empty() ? std::nullopt : std::optional(removed);
    store_.save(*recipe);
}
