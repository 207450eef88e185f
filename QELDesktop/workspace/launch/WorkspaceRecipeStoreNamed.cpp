// Named workspaces, provisional shapes and the fold of duplicate unnamed
// workspaces.
#include "workspace/launch/WorkspaceRecipeStore.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr const char* kNamedFile = "workspace-named.json";
constexpr const char* kShapes = "workspace-provisional.json";

using SubjectSet = std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>;

// Ids are compared with Utf8Text::canonicallyEqual rather than ==, and every lookup, replacement,
// erase and dedupe in this file goes through this one helper, so they all agree on when two ids
// are the same.
bool sameRecipeId(const std::string& a, const std::string& b) { return Utf8Text::canonicallyEqual(a, b); }
// A name made only of whitespace counts as no name, so such a workspace is treated as unnamed by
// pruning and folding.
bool hasName(const NamedWorkspace& w) { return !Utf8Text::trimmed(w.name).empty(); }

// Subjects repeated across resources collapse to one entry, so set sizes can be smaller than
// resource counts.
SubjectSet subjectsOf(const NamedWorkspace& w)
{
    SubjectSet out;
    for (const auto& resource : w.resources) out.insert(resource.subject);
    return out;
}

// `target` absorbs `candidate`: its missing members, destinations and
// fingerprints, both use counts, the later use and the earlier creation.
void merge(NamedWorkspace& target, const NamedWorkspace& candidate, std::size_t maxFingerprints)
{
    // Seeding from the target means any candidate resource whose subject the target already holds
    // is skipped; new ones are appended in the candidate's order.
    SubjectSet members = subjectsOf(target);
    for (const auto& resource : candidate.resources)
        if (members.insert(resource.subject).second) target.resources.push_back(resource);
    // emplace leaves existing keys alone, so the target's destination wins whenever both hold the
    // same id.
    for (const auto& [id, url] : candidate.destinations) target.destinations.emplace(id, url);
    for (const auto& fingerprint : candidate.fingerprints) {
        // Empty fingerprints are dropped, and ones the target already has are not repeated.
        if (fingerprint.empty()) continue;
        if (std::find(target.fingerprints.begin(), target.fingerprints.end(), fingerprint) == target.fingerprints.end())
            target.fingerprints.push_back(fingerprint);
    }
    // The oldest entries at the front go first: 10 held plus 5 new makes 15, and with a limit of
    // 12 the first 3 are erased.
    if (target.fingerprints.size() > maxFingerprints)
        target.fingerprints.erase(target.fingerprints.begin(),
            target.fingerprints.end() - static_cast<std::ptrdiff_t>(maxFingerprints));
    target.useCount += candidate.useCount;
    target.lastUsedAt = std::max(target.lastUsedAt, candidate.lastUsedAt);
    target.createdAt = std::min(target.createdAt, candidate.createdAt);
}

} // namespace

// ---- Named workspaces

WorkspaceRecipeStore::Loaded<std::vector<NamedWorkspace>> WorkspaceRecipeStore::loadNamed() const
{
    // A missing or undecodable file becomes an empty list, while `damaged` is passed on so the
    // next write sets the bad file aside.
    auto loaded = load<std::vector<NamedWorkspace>>(kNamedFile);
    if (!loaded.value) loaded.value.emplace();
    // Newest use first; entries with equal lastUsedAt keep their file order because the sort is
    // stable.
    std::stable_sort(loaded.value->begin(), loaded.value->end(),
        [](const auto& a, const auto& b) { return a.lastUsedAt > b.lastUsedAt; });
    return loaded;
}

std::vector<NamedWorkspace> WorkspaceRecipeStore::namedWorkspaces() const
{
    // loadNamed always fills `value`, so the dereference cannot be empty; the damaged flag is
    // dropped because nothing is written.
    return std::move(*loadNamed().value);
}

std::optional<NamedWorkspace> WorkspaceRecipeStore::namedWorkspace(const std::string& id) const
{
    // The first match in recency order is the one returned.
    for (auto& workspace : namedWorkspaces())
        if (sameRecipeId(workspace.id, id)) return std::move(workspace);
    return std::nullopt;
}

bool WorkspaceRecipeStore::save(const NamedWorkspace& workspace) const
{
    // The single clock read both stamps `updatedAt` and is handed to the write.
    const WallTime now = clock_.now();
    auto loaded = loadNamed();
    auto& list = *loaded.value;
    // Removing every entry with the same id first makes save a replacement, not a second copy.
    std::erase_if(list, [&](const NamedWorkspace& w) { return sameRecipeId(w.id, workspace.id); });

    NamedWorkspace copy = workspace;
    copy.updatedAt = now;
    if (copy.resources.size() > kMaxResources) copy.resources.resize(kMaxResources);
    // The copy goes in front without sorting; its position is only settled by the next load's sort
    // or by the pruning below.
    list.insert(list.begin(), copy);

    // Named entries sort ahead of unnamed ones, newest first within each. With 8 named entries
    // already stored, an unnamed copy sorts ninth, is cut off, and then takes the eighth slot.
    if (list.size() > kMaxNamed) {
        std::stable_sort(list.begin(), list.end(), [](const NamedWorkspace& a, const NamedWorkspace& b) {
            if (hasName(a) != hasName(b)) return hasName(a);
            return a.lastUsedAt > b.lastUsedAt;
        });
        list.resize(kMaxNamed);
        // The workspace being saved is always kept.
        if (std::none_of(list.begin(), list.end(), [&](const NamedWorkspace& w) { return sameRecipeId(w.id, copy.id); }))
            list.back() = copy;
    }
    return write(kNamedFile, list, loaded.damaged, now);
}

bool WorkspaceRecipeStore::deleteWorkspace(const std::string& id) const
{
    auto loaded = loadNamed();
    // The file is rewritten even when no id matched, which also sets aside a damaged file.
    std::erase_if(*loaded.value, [&](const NamedWorkspace& w) { return sameRecipeId(w.id, id); });
    return write(kNamedFile, *loaded.value, loaded.damaged, clock_.now());
}

int WorkspaceRecipeStore::foldDuplicateWorkspaces() const
{
    auto loaded = loadNamed();
    auto& working = *loaded.value;

    // Only unnamed, non-empty workspaces are queued, smallest first, so smaller sets fold into
    // larger ones first. An empty set would count as contained in every workspace.
    std::vector<std::string> queue;
    {
        std::vector<const NamedWorkspace*> unnamed;
        for (const auto& w : working)
            if (!hasName(w) && !w.resources.empty()) unnamed.push_back(&w);
        std::stable_sort(unnamed.begin(), unnamed.end(),
            [](const auto* a, const auto* b) { return a->resources.size() < b->resources.size(); });
        for (const auto* w : unnamed) queue.push_back(w->id);
    }

    // Positions are looked up afresh by id because erasing from `working` invalidates earlier
    // iterators.
    const auto position = [&](const std::string& id) {
        return std::find_if(working.begin(), working.end(), [&](const NamedWorkspace& w) { return sameRecipeId(w.id, id); });
    };

    int folded = 0;
    while (!queue.empty()) {
        const std::string id = queue.front();
        queue.erase(queue.begin());
        const auto candidateAt = position(id);
        if (candidateAt == working.end()) continue;
        // A copy is taken because the candidate is erased from `working` after the merge.
        const NamedWorkspace candidate = *candidateAt;
        const SubjectSet wanted = subjectsOf(candidate);

        std::vector<const NamedWorkspace*> supersets;
        for (const auto& w : working) {
            if (sameRecipeId(w.id, candidate.id)) continue;
            const SubjectSet own = subjectsOf(w);
            if (std::all_of(wanted.begin(), wanted.end(), [&](const auto& s) { return own.contains(s); }))
                supersets.push_back(&w);
        }
        if (supersets.empty()) continue;
        // The preferred target is named first, then the one with more resources, then the more
        // recently used.
        std::stable_sort(supersets.begin(), supersets.end(), [](const auto* a, const auto* b) {
            if (hasName(*a) != hasName(*b)) return hasName(*a);
            if (a->resources.size() != b->resources.size()) return a->resources.size() > b->resources.size();
            return a->lastUsedAt > b->lastUsedAt;
        });
        // The id is copied out before anything changes, since the pointers in `supersets` point
        // into `working`.
        const std::string targetId = supersets.front()->id;
        const auto targetAt = position(targetId);
        if (targetAt == working.end()) continue;

        merge(*targetAt, candidate, kMaxFingerprints);
        std::erase_if(working, [&](const NamedWorkspace& w) { return sameRecipeId(w.id, candidate.id); });
        std::erase_if(queue, [&](const std::string& queued) { return sameRecipeId(queued, candidate.id); });
        ++folded;
    }
    // With nothing folded nothing is written, so a damaged file stays as it is.
    if (folded == 0) return 0;
    // If the write fails, the answer is 0 even though folds were found.
    return write(kNamedFile, working, loaded.damaged, clock_.now()) ? folded : 0;
}

// ---- Provisional shapes

WorkspaceRecipeStore::Loaded<std::vector<ProvisionalWorkspaceShape>> WorkspaceRecipeStore::loadShapes(WallTime now) const
{
    auto loaded = load<std::vector<ProvisionalWorkspaceShape>>(kShapes);
    if (!loaded.value) loaded.value.emplace();
    // Shapes seen more than 30 days before `now` are dropped on every load, and any later write
    // persists that pruning. One seen exactly 30 days ago is kept because the test is strict.
    std::erase_if(*loaded.value, [&](const ProvisionalWorkspaceShape& s) { return now - s.lastSeenAt > kShapeAge; });
    std::stable_sort(loaded.value->begin(), loaded.value->end(),
        [](const auto& a, const auto& b) { return a.lastSeenAt > b.lastSeenAt; });
    return loaded;
}

std::vector<ProvisionalWorkspaceShape> WorkspaceRecipeStore::provisionalShapes() const
{
    return std::move(*loadShapes(clock_.now()).value);
}

bool WorkspaceRecipeStore::saveProvisional(const ProvisionalWorkspaceShape& shape) const
{
    const WallTime now = clock_.now();
    auto loaded = loadShapes(now);
    auto& list = *loaded.value;
    std::erase_if(list, [&](const ProvisionalWorkspaceShape& s) { return sameRecipeId(s.id, shape.id); });

    // `lastSeenAt` is taken from the caller as given, so a shape older than the age limit is still
    // stored here.
    ProvisionalWorkspaceShape copy = shape;
    if (copy.resources.size() > kMaxResources) copy.resources.resize(kMaxResources);
    list.insert(list.begin(), copy);

    // Trimming works as for named workspaces, by recency alone: the 12 most recently seen are
    // kept, and the saved shape is always one of them.
    if (list.size() > kMaxShapes) {
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.lastSeenAt > b.lastSeenAt; });
        list.resize(kMaxShapes);
        if (std::none_of(list.begin(), list.end(), [&](const auto& s) { return sameRecipeId(s.id, copy.id); }))
            list.back() = copy;
    }
    return write(kShapes, list, loaded.damaged, now);
}

bool WorkspaceRecipeStore::removeProvisional(const std::string& id) const
{
    const WallTime now = clock_.now();
    auto loaded = loadShapes(now);
    std::erase_if(*loaded.value, [&](const ProvisionalWorkspaceShape& s) { return sameRecipeId(s.id, id); });
    // The file is written even when no id matched, which also records any shapes the load aged
    // out.
    return write(kShapes, *loaded.value, loaded.damaged, now);
}
