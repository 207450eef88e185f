/*
 * Keeps workspace records as JSON files in one folder. Recipes and drafts share a single container
 * file, while the live session record, the kept record and the named workspaces each have their
 * own file. Every read goes to disk, and every change loads the container, edits it and writes it
 * back atomically. A file that failed to decode is set aside before it is replaced. A store made
 * with an empty folder keeps nothing: loads give none, writes fail and clears succeed.
 */
#include "workspace/launch/WorkspaceRecipeStore.h"

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/RecordFile.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "records/WorkspaceJson.h"

#include <algorithm>
#include <unordered_set>

namespace fs = std::filesystem;
using namespace JsonFields;

// The top level of workspace-recipes.json; every key required.
struct WorkspaceRecipesFile {
    std::int64_t version = 1;
    // After any save there is at most one recipe per commitment id, and pruning bounds the list by
    // age and count.
    std::vector<WorkspaceLaunchRecipe> recipes;
    // Resource lists not yet attached to commitments; bindDraft turns them into recipes.
    std::vector<WorkspaceRecipeStore::Draft> drafts;
};

namespace {

// File names inside the store folder.
constexpr const char* kRecipes = "workspace-recipes.json";
constexpr const char* kActive = "workspace-active.json";
constexpr const char* kKept = "workspace-kept.json";
constexpr const char* kNamed = "workspace-named.json";

using SubjectSet = std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>;

// Every id comparison below uses Utf8Text::canonicallyEqual instead of byte equality.
bool sameId(const std::string& a, const std::string& b) { return Utf8Text::canonicallyEqual(a, b); }

template <typename T>
void keepFirst(std::vector<T>& list, std::size_t count)
{
    // Lists already at or under the limit are left alone.
    if (list.size() > count) list.resize(count);
}

} // namespace

// Draft JSON holds the id, the resources and the creation time; all three are required when read.
void to_json(nlohmann::json& json, const WorkspaceRecipeStore::Draft& draft)
{
    json = {{"draftId", draft.draftId}, {"resources", draft.resources},
        {"createdAt", WorkspaceJson::dateText(draft.createdAt)}};
}

void from_json(const nlohmann::json& json, WorkspaceRecipeStore::Draft& draft)
{
    requireObject(json);
    draft.draftId = asString(required(json, "draftId"));
    draft.resources = WorkspaceJson::asList<WorkspaceLaunchResource>(required(json, "resources"));
    draft.createdAt = WorkspaceJson::asDate(required(json, "createdAt"));
}

// Container JSON; reading requires all three keys.
void to_json(nlohmann::json& json, const WorkspaceRecipesFile& file)
{
    json = {{"version", file.version}, {"recipes", file.recipes}, {"drafts", file.drafts}};
}

void from_json(const nlohmann::json& json, WorkspaceRecipesFile& file)
{
    requireObject(json);
    file.version = asInteger(required(json, "version"));
    file.recipes = WorkspaceJson::asList<WorkspaceLaunchRecipe>(required(json, "recipes"));
    file.drafts = WorkspaceJson::asList<WorkspaceRecipeStore::Draft>(required(json, "drafts"));
}

WorkspaceRecipeStore::WorkspaceRecipeStore(fs::path folder, const Clock& clock)
    : folder_(std::move(folder))
    , clock_(clock)
{
    // An empty path turns off disk storage; any other path has its private folder made here.
    if (!folder_.empty()) AppFolders::ensurePrivateFolder(folder_);
}

// ---- Files

template <typename T>
WorkspaceRecipeStore::Loaded<T> WorkspaceRecipeStore::load(const char* name) const
{
    Loaded<T> loaded;
    if (folder_.empty()) return loaded; // nothing is kept on disk
    // A file that exists but does not decode gives no value and sets damaged, which the next write
    // uses.
    loaded.value = RecordFile::read<T, nlohmann::json>(path(name), &loaded.damaged);
    return loaded;
}

template <typename T>
bool WorkspaceRecipeStore::write(const char* name, const T& value, bool damaged, WallTime now) const
{
    // Returns false when there is no folder, when encoding fails, or when a damaged file cannot be
    // set aside; otherwise it returns the atomic write's result.
    if (folder_.empty()) return false;
    const auto text = WorkspaceJson::encode(nlohmann::json(value));
    if (!text) return false;
    if (damaged) {
        // Kept under another name rather than lost; if it cannot be moved,
        // it is not written over either.
        if (!RecordFile::setAside(path(name), now)) return false;
        Log::line("workspace", std::string(name) + " did not decode and was set aside; starting it afresh");
    }
    return AtomicFile::write(path(name), *text);
}

bool WorkspaceRecipeStore::clear(const char* name) const
{
    std::error_code ec;
    // A missing folder or a missing file counts as cleared. Otherwise, success means the file is
    // gone afterwards.
    if (folder_.empty() || !fs::exists(path(name), ec)) return true;
    fs::remove(path(name), ec);
    return !ec && !fs::exists(path(name), ec);
}

// ---- Recipes and drafts

WorkspaceRecipeStore::Loaded<WorkspaceRecipesFile> WorkspaceRecipeStore::loadContainer() const
{
    auto loaded = load<WorkspaceRecipesFile>(kRecipes);
    // A missing or damaged file reads as an empty container, so callers can use the value directly
    // while the damaged flag still reaches the next write.
    if (!loaded.value) loaded.value = WorkspaceRecipesFile{};
    return loaded;
}

bool WorkspaceRecipeStore::writeContainer(WorkspaceRecipesFile container, bool damaged, bool prune, WallTime now) const
{
    // Drafts and recipes past their age limits are removed first. If more than kMaxRecipes recipes
    // remain, the most recently updated are kept, with ties in stored order. If the limit were 2
    // and recipes updated at 5, 9 and 9 remained, the two updated at 9 would stay.
    if (prune) {
        std::erase_if(container.drafts, [&](const Draft& d) { return now - d.createdAt > kDraftAge; });
        std::erase_if(container.recipes, [&](const WorkspaceLaunchRecipe& r) { return now - r.updatedAt > kRecipeAge; });
        if (container.recipes.size() > kMaxRecipes) {
            std::stable_sort(container.recipes.begin(), container.recipes.end(),
                [](const auto& a, const auto& b) { return a.updatedAt > b.updatedAt; });
            keepFirst(container.recipes, kMaxRecipes);
        }
    }
    return write(kRecipes, container, damaged, now);
}

std::optional<WorkspaceLaunchRecipe> WorkspaceRecipeStore::recipe(const std::string& commitmentId) const
{
    // Returns the first recipe whose commitment id matches.
    const auto container = *loadContainer().value;
    for (const auto& recipe : container.recipes)
        if (sameId(recipe.commitmentId, commitmentId)) return recipe;
    return std::nullopt;
}

bool WorkspaceRecipeStore::save(const WorkspaceLaunchRecipe& recipe) const
{
    const WallTime now = clock_.now();
    auto loaded = loadContainer();
    auto& container = *loaded.value;

    // The saved copy is stamped with the current time, then loses repeated subjects (the first of
    // each stays), then is cut to kMaxResources, in that order.
    WorkspaceLaunchRecipe copy = recipe;
    copy.updatedAt = now;
    SubjectSet seen;
    std::erase_if(copy.resources, [&](const WorkspaceLaunchResource& r) { return !seen.insert(r.subject).second; });
    keepFirst(copy.resources, kMaxResources);

    // Replaces any recipe for the same commitment; the new recipe goes to the end.
    std::erase_if(container.recipes, [&](const auto& r) { return sameId(r.commitmentId, copy.commitmentId); });
    container.recipes.push_back(std::move(copy));
    return writeContainer(std::move(container), loaded.damaged, true, now);
}

bool WorkspaceRecipeStore::saveDraft(const std::string& draftId, const std::vector<WorkspaceLaunchResource>& resources) const
{
    // An empty draft id is refused without touching the file.
    if (draftId.empty()) return false;
    const WallTime now = clock_.now();
    auto loaded = loadContainer();
    auto& container = *loaded.value;
    std::erase_if(container.drafts, [&](const Draft& d) { return sameId(d.draftId, draftId); });
    container.drafts.push_back({draftId, resources, now});
    return writeContainer(std::move(container), loaded.damaged, true, now);
}

std::vector<WorkspaceLaunchResource> WorkspaceRecipeStore::draft(const std::string& draftId) const
{
    const auto container = *loadContainer().value;
    for (const auto& d : container.drafts)
        if (sameId(d.draftId, draftId)) return d.resources;
    // An unknown draft gives an empty list.
    return {};
}

bool WorkspaceRecipeStore::bindDraft(const std::string& draftId, const std::vector<std::string>& commitmentIds,
    const std::map<std::string, std::string>& fingerprints) const
{
    // Binding to no commitments just discards the draft.
    if (commitmentIds.empty()) return discardDraft(draftId);
    const WallTime now = clock_.now();
    auto loaded = loadContainer();
    auto& container = *loaded.value;

    std::vector<WorkspaceLaunchResource> resources;
    const auto found = std::find_if(container.drafts.begin(), container.drafts.end(),
        [&](const Draft& d) { return sameId(d.draftId, draftId); });
    // A missing draft still binds, giving each commitment a recipe with no resources.
    if (found != container.drafts.end()) resources = found->resources;

    // Each commitment gets a fresh recipe that replaces any existing one, so that commitment's
    // earlier mode, browser, destinations and removals are dropped.
    for (const auto& commitmentId : commitmentIds) {
        auto recipe = WorkspaceLaunchRecipe::empty(commitmentId, now);
        recipe.resources = resources;
        keepFirst(recipe.resources, kMaxResources);
        for (auto& resource : recipe.resources) resource.id = Uuid::random(); // no two recipes share an id
        // A commitment absent from fingerprints keeps an empty fingerprint.
        if (const auto fingerprint = fingerprints.find(commitmentId); fingerprint != fingerprints.end())
            recipe.semanticFingerprint = fingerprint->second;
        std::erase_if(container.recipes, [&](const auto& r) { return sameId(r.commitmentId, commitmentId); });
        container.recipes.push_back(std::move(recipe));
    }
    std::erase_if(container.drafts, [&](const Draft& d) { return sameId(d.draftId, draftId); });
    return writeContainer(std::move(container), loaded.damaged, true, now);
}

bool WorkspaceRecipeStore::discardDraft(const std::string& draftId) const
{
    auto loaded = loadContainer();
    auto& container = *loaded.value;
    std::erase_if(container.drafts, [&](const Draft& d) { return sameId(d.draftId, draftId); });
    // Removing a draft does not prune the rest of the container.
    return writeContainer(std::move(container), loaded.damaged, false, clock_.now());
}

// ---- The live and the kept record

bool WorkspaceRecipeStore::saveActive(const ActiveWorkspaceSession& session) const
{
    // Checked before writing, so a live file that no longer decodes is set aside instead of
    // overwritten.
    const bool damaged = RecordFile::isDamaged<ActiveWorkspaceSession, nlohmann::json>(path(kActive));
    return write(kActive, session, damaged, clock_.now());
}

bool WorkspaceRecipeStore::clearActive() const { return clear(kActive); }

std::optional<ActiveWorkspaceSession> WorkspaceRecipeStore::loadActive() const
{
    return load<ActiveWorkspaceSession>(kActive).value;
}

bool WorkspaceRecipeStore::saveKept(const ActiveWorkspaceSession& session) const
{
    // The same check for the kept file.
    const bool damaged = RecordFile::isDamaged<ActiveWorkspaceSession, nlohmann::json>(path(kKept));
    return write(kKept, session, damaged, clock_.now());
}

bool WorkspaceRecipeStore::clearKept() const { return clear(kKept); }

std::optional<ActiveWorkspaceSession> WorkspaceRecipeStore::loadKept() const
{
    return load<ActiveWorkspaceSession>(kKept).value;
}

// ---- Repair of old site keys

namespace {

// The host key of an old "site:<host>" key, under either kind.
std::optional<std::string> repairedHost(const WorkspaceSubject& subject)
{
    // Only keys with the old "site:" prefix are handled. The text after those five characters is
    // normalized, and a host that does not normalize leaves the subject as it was.
    if (!subject.key.starts_with("site:")) return std::nullopt;
    return WorkspaceSubject::normalizedHost(std::string_view(subject.key).substr(5));
}

// Rewrites old keys and drops repeats; answers how many keys were
// rewritten and sets `changed` when anything was.
int repairList(std::vector<WorkspaceSubject>& subjects, bool& changed)
{
    int count = 0;
    std::vector<WorkspaceSubject> kept;
    for (auto subject : subjects) {
        if (const auto host = repairedHost(subject)) {
            subject = {WorkspaceSubject::Kind::website, *host};
            ++count;
            changed = true;
        }
        // A subject equal to one already kept, whether or not it was rewritten, is dropped and
        // marks the list changed.
        if (std::find(kept.begin(), kept.end(), subject) != kept.end()) {
            changed = true;
            continue;
        }
        kept.push_back(std::move(subject));
    }
    subjects = std::move(kept);
    return count;
}

} // namespace

// Returns how many keys were rewritten across named workspaces, the live record and the recipes.
// The count does not depend on whether the writes succeed.
int WorkspaceRecipeStore::repairSiteKeys() const
{
    const WallTime now = clock_.now();
    int count = 0;

    auto named = loadNamed();
    bool namedChanged = false;
    for (auto& workspace : *named.value) {
        std::vector<WorkspaceLaunchResource> kept;
        for (auto resource : workspace.resources) {
            if (const auto host = repairedHost(resource.subject)) {
                resource.subject = {WorkspaceSubject::Kind::website, *host};
                // Names and semantic entries still in the old form take the host as well.
                if (resource.displayName.starts_with("site:")) resource.displayName = *host;
                if (resource.semanticEntry.starts_with("site:")) resource.semanticEntry = *host;
                ++count;
                namedChanged = true;
            }
            // Within one named workspace, a resource whose subject repeats an earlier one is
            // dropped.
            const bool repeat = std::any_of(kept.begin(), kept.end(),
                [&](const WorkspaceLaunchResource& earlier) { return earlier.subject == resource.subject; });
            if (repeat) {
                namedChanged = true;
                continue;
            }
            kept.push_back(std::move(resource));
        }
        workspace.resources = std::move(kept);
    }
    if (namedChanged) write(kNamed, *named.value, named.damaged, now);

    if (auto active = loadActive()) {
        bool changed = false;
        // All four subject lists of the live record are repaired, and the record is written back
        // without setting any file aside.
        for (auto* list : {&active->plannedSubjects, &active->sessionAddedSubjects, &active->rejectedSubjects,
                 &active->askedSubjects})
            count += repairList(*list, changed);
        if (changed) write(kActive, *active, false, now);
    }

    auto recipes = loadContainer();
    bool recipesChanged = false;
    // Recipes are rewritten in place without dropping repeats or touching semantic entries, and
    // are saved without pruning.
    for (auto& recipe : recipes.value->recipes) {
        for (auto& resource : recipe.resources) {
            const auto host = repairedHost(resource.subject);
            if (!host) continue;
            resource.subject = {WorkspaceSubject::Kind::website, *host};
            if (resource.displayName.starts_with("site:")) resource.displayName = *host;
            ++count;
            recipesChanged = true;
        }
    }
    if (recipesChanged) writeContainer(std::move(*recipes.value), recipes.damaged, false, now);
    return count;
}

// The named-workspace and shape operations live in WorkspaceRecipeStoreNamed.cpp.
template WorkspaceRecipeStore::Loaded<std::vector<NamedWorkspace>> WorkspaceRecipeStore::load(const char*) const;
// The member templates are defined in this source file, so these explicit instantiations provide
// them for named workspaces and shapes.
template WorkspaceRecipeStore::Loaded<std::vector<ProvisionalWorkspaceShape>> WorkspaceRecipeStore::load(
    const char*) const;
template bool WorkspaceRecipeStore::write(const char*, const std::vector<NamedWorkspace>&, bool, WallTime) const;
template bool WorkspaceRecipeStore::write(const char*, const std::vector<ProvisionalWorkspaceShape>&, bool,
    WallTime) const;
