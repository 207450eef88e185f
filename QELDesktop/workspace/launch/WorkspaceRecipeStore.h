#pragma once

#include "platform/Clock.h"
#include "records/ActiveWorkspaceSession.h"
#include "records/WorkspaceLaunchResource.h"
#include "workspace/launch/WorkspaceLaunchRecipe.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/ProvisionalWorkspaceShape.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct WorkspaceRecipesFile;

// The program's durable memory of workspaces: the only reader and writer
// of its five files, which lie directly in one folder shared by every
// account of this desktop user, so a workspace left live by one run is
// put back whoever signs in next.
//
//   workspace-recipes.json      per-commitment recipes and unsaved drafts
//   workspace-active.json       the live workspace of the running session
//   workspace-kept.json         a workspace kept for the rest of the day
//   workspace-named.json        saved workspaces, named or not
//   workspace-provisional.json  shapes seen at starts, not yet named
//
// Nothing is cached: every operation reads the file it needs whole and
// every change writes it whole and atomically (mode 0600, folder 0700),
// with keys sorted at every level and dates to the whole second in UTC.
// A missing file reads as its default. A file that is there but does not
// decode also reads as its default, and is set aside (renamed, never
// deleted) before the first write over it, so one bad record cannot wipe
// what the file held. Each operation reads the clock at most once.
//
// Main thread only; no operation throws, failures show in the result.
class WorkspaceRecipeStore {
public:
    struct Draft {
        std::string draftId;
        std::vector<WorkspaceLaunchResource> resources;
        WallTime createdAt;

        bool operator==(const Draft&) const = default;
    };

    static constexpr std::size_t kMaxResources = 24;
    static constexpr std::size_t kMaxRecipes = 40;
    static constexpr std::size_t kMaxNamed = 8;
    static constexpr std::size_t kMaxShapes = 12;
    static constexpr std::size_t kMaxFingerprints = 12;
    static constexpr auto kDraftAge = std::chrono::seconds(21600);
    static constexpr auto kRecipeAge = std::chrono::seconds(2592000);
    static constexpr auto kShapeAge = std::chrono::seconds(2592000);

    // Creates `folder` (user-only) when it is missing; a failure shows
    // later as missing files and failed writes.
    WorkspaceRecipeStore(std::filesystem::path folder, const Clock& clock);

    const std::filesystem::path& folder() const { return folder_; }

    // ---- Recipes and drafts (workspace-recipes.json)
    std::optional<WorkspaceLaunchRecipe> recipe(const std::string& commitmentId) const;
    // Stamps `updatedAt`, drops repeated subjects, keeps 24 resources,
    // replaces the commitment's recipe; a pruning write.
    bool save(const WorkspaceLaunchRecipe& recipe) const;
    // False for an empty id; a pruning write.
    bool saveDraft(const std::string& draftId, const std::vector<WorkspaceLaunchResource>& resources) const;
    std::vector<WorkspaceLaunchResource> draft(const std::string& draftId) const;
    // One fresh recipe per commitment (new resource ids each), replacing
    // what those commitments had; the draft goes. No ids: discardDraft.
    bool bindDraft(const std::string& draftId, const std::vector<std::string>& commitmentIds,
        const std::map<std::string, std::string>& fingerprints) const;
    bool discardDraft(const std::string& draftId) const;

    // ---- The live and the kept record
    bool saveActive(const ActiveWorkspaceSession& session) const;
    bool clearActive() const;
    std::optional<ActiveWorkspaceSession> loadActive() const;
    bool saveKept(const ActiveWorkspaceSession& session) const;
    bool clearKept() const;
    std::optional<ActiveWorkspaceSession> loadKept() const;

    // ---- Named workspaces (workspace-named.json)
    // Most recently used first.
    std::vector<NamedWorkspace> namedWorkspaces() const;
    std::optional<NamedWorkspace> namedWorkspace(const std::string& id) const;
    // Stamps `updatedAt`, keeps 24 resources, and stays within 8 (named
    // ones kept first); the one saved is always kept.
    bool save(const NamedWorkspace& workspace) const;
    bool deleteWorkspace(const std::string& id) const;
    // Folds each unnamed workspace into another that holds all its
    // subjects; answers how many were folded.
    int foldDuplicateWorkspaces() const;

    // ---- Provisional shapes (workspace-provisional.json)
    // Seen within the last 30 days, most recently seen first.
    std::vector<ProvisionalWorkspaceShape> provisionalShapes() const;
    bool saveProvisional(const ProvisionalWorkspaceShape& shape) const;
    bool removeProvisional(const std::string& id) const;

    // Rewrites subject keys of the old "site:<host>" form into website host
    // keys in the named, active and recipes files; answers how many.
    int repairSiteKeys() const;

private:
    template <typename T>
    struct Loaded {
        std::optional<T> value;
        bool damaged = false;
    };

    std::filesystem::path path(const char* name) const { return folder_ / name; }
    template <typename T>
    Loaded<T> load(const char* name) const;
    template <typename T>
    bool write(const char* name, const T& value, bool damaged, WallTime now) const;
    bool clear(const char* name) const;

    Loaded<WorkspaceRecipesFile> loadContainer() const;
    bool writeContainer(WorkspaceRecipesFile container, bool damaged, bool prune, WallTime now) const;
    Loaded<std::vector<NamedWorkspace>> loadNamed() const;
    Loaded<std::vector<ProvisionalWorkspaceShape>> loadShapes(WallTime now) const;

    std::filesystem::path folder_;
    const Clock& clock_;
};
