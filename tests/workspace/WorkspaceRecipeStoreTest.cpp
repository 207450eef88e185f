/*
 * Tests WorkspaceRecipeStore, which keeps recipes and drafts, named workspaces, provisional
 * shapes, and the active and kept session records as JSON files in one folder, stamped from
 * TestMainQueue's wall clock. The tests check defaults read from missing files, golden output, the
 * limits and pruning applied when writing, binding drafts to commitments, setting damaged files
 * aside, reading other ISO date forms, and the two repair passes. They also check that a pass with
 * nothing to do rewrites no file.
 */
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AtomicFile.h"
#include "platform/ISO.h"
#include "workspace/launch/WorkspaceRecipeStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = WorkspaceSubject::Kind;

namespace {

// Dereferences the parsed date without a check, so it is only given literal timestamps that parse.
WallTime at(const char* iso) { return *ISO::date(iso); }

// Builds a user-selected resource whose display name and semantic entry come from the subject,
// with both optional fields empty.
WorkspaceLaunchResource resource(const std::string& id, WorkspaceSubject subject, WallTime created = {})
{
    return {id, subject, subject.display(), subject.key, std::nullopt, std::nullopt,
        WorkspaceResourceSource::userSelected, created};
}

// Ids are R- plus the key, so destinations and fold tests can refer to a member by a fixed id.
WorkspaceLaunchResource app(const std::string& key) { return resource("R-" + key, {Kind::app, key}); }
WorkspaceLaunchResource site(const std::string& key) { return resource("R-" + key, {Kind::website, key}); }

NamedWorkspace named(const std::string& id, const std::string& name, std::vector<WorkspaceLaunchResource> members,
    WallTime lastUsed)
{
    NamedWorkspace w;
    w.id = id;
    w.name = name;
    w.resources = std::move(members);
    // All three timestamps share lastUsed, so ordering and pruning depend on that one value.
    w.createdAt = w.updatedAt = w.lastUsedAt = lastUsed;
    return w;
}

std::vector<std::string> ids(const std::vector<NamedWorkspace>& list)
{
    std::vector<std::string> out;
    for (const auto& w : list) out.push_back(w.id);
    return out;
}

// Reading a missing file gives a marker instead of an empty string, so a missing file can't pass
// for an empty one.
std::string read(const fs::path& file) { return AtomicFile::read(file).value_or("<missing>"); }

} // namespace

class WorkspaceRecipeStoreTest : public ::testing::Test {
protected:
    // A fixed wall time makes the stamped times and the corrupt-file suffix predictable.
    void SetUp() override { queue.setWallTime(at("2026-03-04T05:06:07Z")); }

    fs::path file(const char* name) const { return store.folder() / name; }
    std::set<std::string> filesInFolder() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(store.folder())) names.insert(entry.path().filename().string());
        return names;
    }
    WorkspaceLaunchRecipe recipeFor(const std::string& commitmentId) const
    {
        return WorkspaceLaunchRecipe::empty(commitmentId, queue.now());
    }

    TestMainQueue queue;
    TempFolder temp;
    // Members are built in declaration order, so queue and temp exist before store takes the
    // folder path and clock.
    WorkspaceRecipeStore store{temp / "QELDesktop", queue.clock()};
};

TEST_F(WorkspaceRecipeStoreTest, FreshFolderReadsDefaultsAndWritesNothing)
{
    // The folder is created with owner-only permissions, even before any file is written.
    EXPECT_EQ((fs::status(store.folder()).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_FALSE(store.recipe("C1"));
    EXPECT_TRUE(store.draft("D1").empty());
    EXPECT_TRUE(store.namedWorkspaces().empty());
    EXPECT_TRUE(store.provisionalShapes().empty());
    EXPECT_FALSE(store.loadActive());
    EXPECT_FALSE(store.loadKept());
    EXPECT_TRUE(store.clearActive());
    EXPECT_TRUE(store.clearKept());
    EXPECT_EQ(store.repairSiteKeys(), 0);
    EXPECT_EQ(store.foldDuplicateWorkspaces(), 0);
    // Reads, clears and repair passes on a fresh folder must not create any file.
    EXPECT_TRUE(filesInFolder().empty());

    // Writes without pruning still make the file.
    EXPECT_TRUE(store.discardDraft("D1"));
    EXPECT_EQ(nlohmann::json::parse(read(file("workspace-recipes.json"))),
        nlohmann::json::parse(R"({"drafts":[],"recipes":[],"version":1})"));
    EXPECT_TRUE(store.deleteWorkspace("W1"));
    EXPECT_EQ(read(file("workspace-named.json")), "[]\n");
}

TEST_F(WorkspaceRecipeStoreTest, RecipesFileMatchesGolden)
{
    auto recipe = recipeFor("C1");
    recipe.semanticFingerprint = "app:xcode|website:github.com";
    recipe.preferredMode = WorkspaceMode::focus;
    auto repo = site("github.com");
    repo.launchURL = "https://github.com/org/repo";
    auto xcode = app("xcode");
    xcode.bundleId = "com.apple.dt.Xcode";
    recipe.resources = {xcode, repo, app("xcode")}; // the repeat is dropped
    recipe.destinations = {{"R-github.com", "https://github.com/org/repo/pulls"}, {"A-first", "https://a.com/"}};
    recipe.removedFromWork = std::vector<WorkspaceSubject>{};
    recipe.updatedAt = WallTime{}; // stamped by the store
    ASSERT_TRUE(store.save(recipe));
    // Moving the clock 90.75 s gives the draft a timestamp that differs from the recipe's in the
    // golden file.
    queue.shiftWall(Seconds(90.75));
    ASSERT_TRUE(store.saveDraft("draft-1", {site("figma.com")}));

    EXPECT_EQ(read(file("workspace-recipes.json")), read(fs::path(ZELKOR_WORKSPACE_GOLDEN) / "workspace-recipes.json"));
    // Each written file is readable and writable by its owner only.
    EXPECT_EQ((fs::status(file("workspace-recipes.json")).permissions() & fs::perms::all),
        fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(store.recipe("C1")->resources.size(), 2u);
    // The zero updatedAt was replaced with the wall time at the moment of the save.
    EXPECT_EQ(store.recipe("C1")->updatedAt, at("2026-03-04T05:06:07Z"));
}

TEST_F(WorkspaceRecipeStoreTest, SaveRecipeDropsRepeatedSubjectsThenKeeps24)
{
    auto recipe = recipeFor("C1");
    for (int i = 0; i < 26; ++i) {
        recipe.resources.push_back(site("s" + std::to_string(i) + ".com"));
        // Repeats of s0.com are added when i is 1, 7, 13 and 19, giving 26 sites plus 4 repeats,
        // 30 in all.
        if (i % 6 == 1 && i < 20) recipe.resources.push_back(resource("dup" + std::to_string(i), {Kind::website, "s0.com"}));
    }
    ASSERT_EQ(recipe.resources.size(), 30u);
    recipe.updatedAt = at("2020-01-01T00:00:00Z");
    ASSERT_TRUE(store.save(recipe));

    const auto stored = *store.recipe("C1");
    // Dropping the 4 repeats leaves 26, and keeping the first 24 in order leaves s0 through s23.
    ASSERT_EQ(stored.resources.size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(stored.resources[i].subject.key, "s" + std::to_string(i) + ".com");
    // A stale updatedAt passed in is replaced with the store's current time.
    EXPECT_EQ(stored.updatedAt, queue.now());
}

TEST_F(WorkspaceRecipeStoreTest, PruningDropsOldDraftsAndRecipesAndKeepsTheNewest40)
{
    ASSERT_TRUE(store.saveDraft("six-hours", {app("x")}));
    queue.shiftWall(1s);
    ASSERT_TRUE(store.saveDraft("a-second-more", {app("x")}));
    ASSERT_TRUE(store.save(recipeFor("old")));
    queue.shiftWall(Seconds(21600));
    // At this save, six-hours is 6 h 1 s old and a-second-more is exactly 6 h old. Saving prunes
    // the first and keeps the second.
    ASSERT_TRUE(store.saveDraft(" ", {})); // a blank id is still an id
    // An empty draft id is refused, while a blank one is accepted.
    EXPECT_FALSE(store.saveDraft("", {}));
    EXPECT_FALSE(store.draft("a-second-more").empty());
    EXPECT_TRUE(store.draft("six-hours").empty());

    // A recipe 31 days old is still read until a pruning write.
    queue.shiftWall(std::chrono::days(31));
    EXPECT_TRUE(store.recipe("old"));
    // Forty-one recipes saved one second apart. Writing prunes old and keeps only the newest 40,
    // so C0 goes.
    for (int i = 0; i < 41; ++i) {
        ASSERT_TRUE(store.save(recipeFor("C" + std::to_string(i))));
        queue.shiftWall(1s);
    }
    EXPECT_FALSE(store.recipe("old"));
    EXPECT_FALSE(store.recipe("C0"));
    for (int i = 1; i < 41; ++i) EXPECT_TRUE(store.recipe("C" + std::to_string(i))) << i;
}

TEST_F(WorkspaceRecipeStoreTest, PruningKeepsTiesInFileOrder)
{
    // The clock is not moved, so all 40 recipes share one updatedAt.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(store.save(recipeFor("C" + std::to_string(i))));
    queue.shiftWall(1s);
    ASSERT_TRUE(store.save(recipeFor("new")));
    // All 40 older ones tie; the first 39 in file order stay.
    EXPECT_TRUE(store.recipe("new"));
    EXPECT_TRUE(store.recipe("C38"));
    EXPECT_FALSE(store.recipe("C39"));
}

TEST_F(WorkspaceRecipeStoreTest, BindDraft)
{
    auto old = recipeFor("C1");
    old.preferredMode = WorkspaceMode::fresh;
    old.destinations = {{"x", "https://x.com/"}};
    ASSERT_TRUE(store.save(old));
    ASSERT_TRUE(store.saveDraft("D", {app("xcode"), site("github.com")}));

    // Binding replaces C1's existing recipe, giving each commitment its own copy of the draft. The
    // fingerprint comes from the map, or is empty if the commitment is not in it.
    ASSERT_TRUE(store.bindDraft("D", {"C1", "C2"}, {{"C2", "app:xcode|website:github.com"}}));
    const auto first = *store.recipe("C1");
    const auto second = *store.recipe("C2");
    // The old recipe's preferred mode and destinations do not survive the bind.
    EXPECT_FALSE(first.preferredMode);
    EXPECT_TRUE(first.destinations.empty());
    EXPECT_EQ(first.semanticFingerprint, "");
    EXPECT_EQ(second.semanticFingerprint, "app:xcode|website:github.com");
    std::set<std::string> resourceIds;
    for (const auto* recipe : {&first, &second}) {
        ASSERT_EQ(recipe->resources.size(), 2u);
        EXPECT_EQ(recipe->resources[0].subject, (WorkspaceSubject{Kind::app, "xcode"}));
        for (const auto& r : recipe->resources) resourceIds.insert(r.id);
    }
    // The two copies get distinct resource ids, four in all, although their subjects match.
    EXPECT_EQ(resourceIds.size(), 4u);
    EXPECT_TRUE(store.draft("D").empty());

    // A draft never saved gives empty recipes; no commitments discards.
    ASSERT_TRUE(store.bindDraft("never", {"C3"}, {}));
    EXPECT_TRUE(store.recipe("C3")->resources.empty());
    ASSERT_TRUE(store.saveDraft("E", {app("notes")}));
    // With no commitments the draft is only discarded, and no recipe is created under the draft's
    // id.
    ASSERT_TRUE(store.bindDraft("E", {}, {}));
    EXPECT_TRUE(store.draft("E").empty());
    EXPECT_FALSE(store.recipe("E"));
}

TEST_F(WorkspaceRecipeStoreTest, ActiveAndKeptRecords)
{
    ActiveWorkspaceSession session;
    session.launchAttemptId = "A1";
    session.commitmentId = "C1";
    session.startedAt = queue.now();
    session.plannedSubjects = {{Kind::app, "xcode"}};
    ASSERT_TRUE(store.saveActive(session));
    EXPECT_EQ(store.loadActive(), session);
    EXPECT_FALSE(store.loadKept());

    // The kept record is stored apart from the active one, so clearing the active record leaves
    // the kept one readable.
    session.keptAt = queue.now();
    ASSERT_TRUE(store.saveKept(session));
    EXPECT_EQ(store.loadKept(), session);
    EXPECT_TRUE(store.clearActive());
    EXPECT_FALSE(store.loadActive());
    EXPECT_TRUE(store.clearKept());
    // Clearing both records deletes their files and leaves the folder empty.
    EXPECT_EQ(filesInFolder(), std::set<std::string>{});
}

TEST_F(WorkspaceRecipeStoreTest, DamagedFileReadsAsDefaultAndIsSetAsideBeforeTheFirstWrite)
{
    const std::string damaged = R"({"version":1,"recipes":[{"commitmentId":"C9"}]})"; // no drafts, a broken recipe
    ASSERT_TRUE(AtomicFile::write(file("workspace-recipes.json"), damaged));
    // One unreadable recipe makes the whole file read as the default, so C9 is not found.
    EXPECT_FALSE(store.recipe("C9"));
    EXPECT_EQ(read(file("workspace-recipes.json")), damaged); // reading alone changes nothing

    ASSERT_TRUE(store.save(recipeFor("C1")));
    EXPECT_TRUE(store.recipe("C1"));
    const auto names = filesInFolder();
    ASSERT_EQ(names.size(), 2u);
    // The names come from a sorted set, so the set-aside file follows the live file.
    const auto aside = *std::next(names.begin());
    // The suffix is the fixed wall time in compact UTC form, taken at the first write after the
    // damage.
    EXPECT_EQ(aside, "workspace-recipes.json.corrupt-20260304T050607Z");
    EXPECT_EQ(read(store.folder() / aside), damaged);

    // A damaged live record is kept the same way.
    ASSERT_TRUE(AtomicFile::write(file("workspace-active.json"), "{"));
    EXPECT_FALSE(store.loadActive());
    ActiveWorkspaceSession session;
    ASSERT_TRUE(store.saveActive(session));
    // The damaged active record is set aside as well, next to the two recipe files and the new
    // active file.
    EXPECT_EQ(filesInFolder().size(), 4u);
}

TEST_F(WorkspaceRecipeStoreTest, DatesInOtherIsoFormsStillRead)
{
    ASSERT_TRUE(AtomicFile::write(file("workspace-recipes.json"), R"({"version":3,"drafts":[],"recipes":[
        {"version":1,"commitmentId":"C1","semanticFingerprint":"","resources":[],"destinations":{},
         "updatedAt":"2026-03-04T06:06:07.250+01:00"}]})"));
    ASSERT_TRUE(store.recipe("C1"));
    // A +01:00 offset with fractional seconds is read as the same instant in UTC.
    EXPECT_EQ(store.recipe("C1")->updatedAt, at("2026-03-04T05:06:07.250Z"));
    ASSERT_TRUE(store.discardDraft("x"));
    const auto written = nlohmann::json::parse(read(file("workspace-recipes.json")));
    EXPECT_EQ(written["version"], 3); // written back as read
    // On write, the offset is folded into UTC and the fractional quarter second is dropped.
    EXPECT_EQ(written["recipes"][0]["updatedAt"], "2026-03-04T05:06:07Z");
}

TEST_F(WorkspaceRecipeStoreTest, NamedWorkspacesOrderAndLimit)
{
    const WallTime t = queue.now();
    ASSERT_TRUE(AtomicFile::write(file("workspace-named.json"),
        nlohmann::json({named("older", "", {}, t - 2h), named("tieA", "", {}, t - 1h), named("newest", "", {}, t),
                           named("tieB", "", {}, t - 1h)})
            .dump()));
    // Workspaces come back newest lastUsedAt first, and the two tied at one hour old keep their
    // file order.
    EXPECT_EQ(ids(store.namedWorkspaces()), (std::vector<std::string>{"newest", "tieA", "tieB", "older"}));
    EXPECT_EQ(store.namedWorkspace("tieB")->id, "tieB");

    // Saving an id again leaves one, at the front of the file.
    ASSERT_TRUE(store.save(named("older", "", {}, t - 2h)));
    EXPECT_EQ(nlohmann::json::parse(read(file("workspace-named.json")))[0]["id"], "older");
    EXPECT_EQ(store.namedWorkspaces().size(), 4u);
    // Saving again stamps updatedAt with the current time and replaces the passed value.
    EXPECT_EQ(store.namedWorkspace("older")->updatedAt, t);
    ASSERT_TRUE(store.deleteWorkspace("older"));
    EXPECT_FALSE(store.namedWorkspace("older"));
}

TEST_F(WorkspaceRecipeStoreTest, NamedWorkspacesKeepNamedOnesAndTheOneSaved)
{
    const WallTime t = queue.now();
    // Each fill empties the file and saves eight named workspaces N0 to N7, each an hour older
    // than the one before. That reaches the limit of eight.
    const auto fill = [&] {
        ASSERT_TRUE(AtomicFile::write(file("workspace-named.json"), "[]"));
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(store.save(named("N" + std::to_string(i), "Work", {}, t - std::chrono::hours(i))));
    };
    // An unnamed, oldest ninth takes the place of the least recently used named one.
    fill();
    // A blank name counts as unnamed. The workspace being saved is kept even though it is the
    // oldest, and the least recently used named one, N7, is dropped.
    ASSERT_TRUE(store.save(named("unnamed", " ", {app("xcode")}, t - 100h)));
    auto kept = ids(store.namedWorkspaces());
    EXPECT_EQ(kept.size(), 8u);
    EXPECT_NE(std::find(kept.begin(), kept.end(), "unnamed"), kept.end());
    EXPECT_EQ(std::find(kept.begin(), kept.end(), "N7"), kept.end());

    // A new named one drops the oldest of the nine, but never itself.
    fill();
    ASSERT_TRUE(store.save(named("fresh", "Fresh", {}, t + 1h)));
    kept = ids(store.namedWorkspaces());
    EXPECT_EQ(kept.front(), "fresh");
    EXPECT_EQ(std::find(kept.begin(), kept.end(), "N7"), kept.end());
    fill();
    // stale is the oldest of the nine but is the one being saved, so N7 goes instead and stale
    // sorts last.
    ASSERT_TRUE(store.save(named("stale", "Stale", {}, t - 200h)));
    kept = ids(store.namedWorkspaces());
    EXPECT_EQ(kept.back(), "stale");
    EXPECT_EQ(std::find(kept.begin(), kept.end(), "N7"), kept.end());

    // Members beyond 24 are cut.
    std::vector<WorkspaceLaunchResource> many;
    for (int i = 0; i < 30; ++i) many.push_back(site("s" + std::to_string(i) + ".com"));
    // Thirty members are saved and only the first 24 are kept.
    ASSERT_TRUE(store.save(named("big", "Big", many, t + 2h)));
    EXPECT_EQ(store.namedWorkspace("big")->resources.size(), 24u);
}

TEST_F(WorkspaceRecipeStoreTest, ProvisionalShapesAgeAndLimit)
{
    const WallTime t = queue.now();
    const auto shape = [](const std::string& id, WallTime seen) {
        return ProvisionalWorkspaceShape{1, id, {}, {app("xcode")}, {}, seen, seen, 1};
    };
    // A shape seen exactly 30 days ago (2592000 s) is still read, while one a second older is not.
    ASSERT_TRUE(store.saveProvisional(shape("thirty", t - std::chrono::seconds(2592000))));
    ASSERT_TRUE(store.saveProvisional(shape("older", t - std::chrono::seconds(2592001))));
    const auto seen = store.provisionalShapes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front().id, "thirty");
    // The aged-out shape is still in the file until the next write drops it.
    EXPECT_NE(read(file("workspace-provisional.json")).find("\"older\""), std::string::npos);
    // Removing an id that isn't there is still a write, and that write drops the aged-out shape.
    ASSERT_TRUE(store.removeProvisional("nothing"));
    EXPECT_EQ(read(file("workspace-provisional.json")).find("\"older\""), std::string::npos);

    // By the last of these saves there are 13 shapes, so thirty, the oldest, is dropped to keep
    // 12.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(store.saveProvisional(shape("S" + std::to_string(i), t - std::chrono::hours(i))));
    ASSERT_TRUE(store.saveProvisional(shape("oldest", t - 48h)));
    const auto kept = store.provisionalShapes();
    ASSERT_EQ(kept.size(), 12u);
    // Saving oldest makes 13 again. The shape just saved stays, so S11 is dropped, leaving S0 to
    // S10 followed by oldest.
    EXPECT_EQ(kept.back().id, "oldest");
    EXPECT_EQ(kept[10].id, "S10");
}

TEST_F(WorkspaceRecipeStoreTest, RepairSiteKeys)
{
    const WallTime t = queue.now();
    // An app subject whose key carries a site: prefix, which the repair is expected to turn into a
    // website keyed by the lowercased host.
    auto oldKey = resource("R1", {Kind::app, "site:GitHub.com"});
    oldKey.displayName = "site:GitHub.com";
    oldKey.semanticEntry = "github";
    // A prefixed key with no usable host, which the repair leaves unchanged.
    auto unusable = resource("R3", {Kind::app, "site:nohost"});
    ASSERT_TRUE(store.save(named("W1", "Repo", {oldKey, site("github.com"), unusable}, t)));

    auto recipe = recipeFor("C1");
    auto inRecipe = oldKey;
    inRecipe.semanticEntry = "site:github.com";
    recipe.resources = {inRecipe, site("github.com")};
    ASSERT_TRUE(store.save(recipe));

    ActiveWorkspaceSession session;
    session.plannedSubjects = {{Kind::website, "site:www.figma.com"}, {Kind::website, "figma.com"}};
    session.askedSubjects = {{Kind::app, "site:"}};
    ASSERT_TRUE(store.saveActive(session));

    // The expected count of 3 spans the named workspace, the recipe and the active record.
    EXPECT_EQ(store.repairSiteKeys(), 3);

    const auto workspace = *store.namedWorkspace("W1");
    // Once repaired, the first member has the same subject as the second, so the named workspace
    // keeps only the first.
    ASSERT_EQ(workspace.resources.size(), 2u);
    EXPECT_EQ(workspace.resources[0].subject, (WorkspaceSubject{Kind::website, "github.com"}));
    EXPECT_EQ(workspace.resources[0].displayName, "github.com");
    // The repair leaves semanticEntry untouched, here and in the recipe.
    EXPECT_EQ(workspace.resources[0].semanticEntry, "github");
    EXPECT_EQ(workspace.resources[1].subject.key, "site:nohost");

    const auto repaired = *store.recipe("C1");
    ASSERT_EQ(repaired.resources.size(), 2u); // recipes drop nothing
    EXPECT_EQ(repaired.resources[0].displayName, "github.com");
    EXPECT_EQ(repaired.resources[0].semanticEntry, "site:github.com");

    // The www host repairs to the same key as the plain entry, so only one website subject stays.
    EXPECT_EQ(store.loadActive()->plannedSubjects, (std::vector<WorkspaceSubject>{{Kind::website, "figma.com"}}));
    // A bare site: prefix with nothing after it stays as it was.
    EXPECT_EQ(store.loadActive()->askedSubjects.front().key, "site:");

    // A second run finds nothing and replaces no file.
    const auto inodes = [&] {
        std::vector<ino_t> out;
        for (const char* name : {"workspace-named.json", "workspace-recipes.json", "workspace-active.json"}) {
            struct stat info {};
            ::stat(file(name).c_str(), &info);
            out.push_back(info.st_ino);
        }
        return out;
    };
    const auto before = inodes();
    EXPECT_EQ(store.repairSiteKeys(), 0);
    // Each file keeps its inode, which shows the second pass replaced no file.
    EXPECT_EQ(inodes(), before);
}

TEST_F(WorkspaceRecipeStoreTest, FoldDuplicateWorkspaces)
{
    const WallTime t = queue.now();
    auto small = named("small", "", {app("a"), app("b")}, t);
    small.useCount = 2;
    small.createdAt = t - 48h;
    // The empty fingerprint is expected to be dropped in the merge.
    small.fingerprints = {"app:a|app:b", ""};
    small.destinations = {{"R-a", "https://mine.example/"}, {"R-c", "https://theirs-lost.example/"}};
    auto big = named("big", "Project", {app("a"), app("b"), app("c")}, t - 24h);
    big.useCount = 5;
    big.fingerprints = {"app:a|app:b|app:c"};
    big.destinations = {{"R-c", "https://theirs.example/"}};
    auto alone = named("alone", "", {app("z")}, t - 1h);
    auto empty = named("empty", "", {}, t - 2h);
    ASSERT_TRUE(store.save(small));
    ASSERT_TRUE(store.save(big));
    ASSERT_TRUE(store.save(alone));
    ASSERT_TRUE(store.save(empty));

    // The members of small are all in big, so small folds into big. alone and empty share no
    // members and stay.
    EXPECT_EQ(store.foldDuplicateWorkspaces(), 1);
    EXPECT_EQ(ids(store.namedWorkspaces()), (std::vector<std::string>{"big", "alone", "empty"}));
    const auto merged = *store.namedWorkspace("big");
    // Use counts add up, 2 + 5 = 7. lastUsedAt takes the later of the two and createdAt the
    // earlier, t − 48h.
    EXPECT_EQ(merged.useCount, 7);
    EXPECT_EQ(merged.lastUsedAt, t);
    EXPECT_EQ(merged.createdAt, t - 48h);
    EXPECT_EQ(merged.name, "Project");
    // big's fingerprints come first, then small's non-empty ones.
    EXPECT_EQ(merged.fingerprints, (std::vector<std::string>{"app:a|app:b|app:c", "app:a|app:b"}));
    // On a clash over R-c, big's destination wins, and R-a, which only small had, is added.
    EXPECT_EQ(merged.destinations.at("R-c"), "https://theirs.example/");
    EXPECT_EQ(merged.destinations.at("R-a"), "https://mine.example/");
    EXPECT_EQ(merged.resources.size(), 3u);

    // Nothing left to fold: no write.
    const auto text = read(file("workspace-named.json"));
    // A second pass with nothing to fold returns 0 and leaves the file text as it was.
    EXPECT_EQ(store.foldDuplicateWorkspaces(), 0);
    EXPECT_EQ(read(file("workspace-named.json")), text);
}

TEST_F(WorkspaceRecipeStoreTest, FoldTwinUnnamedWorkspaces)
{
    const WallTime t = queue.now();
    ASSERT_TRUE(store.save(named("earlier", "", {app("a"), app("b")}, t - 1h)));
    // The same two members saved in another order still count as twins.
    ASSERT_TRUE(store.save(named("recent", "", {app("b"), app("a")}, t)));
    EXPECT_EQ(store.foldDuplicateWorkspaces(), 1);
    const auto left = store.namedWorkspaces();
    ASSERT_EQ(left.size(), 1u);
    // The workspace used earlier survives and takes the later lastUsedAt from its twin.
    EXPECT_EQ(left.front().id, "earlier");
    EXPECT_EQ(left.front().lastUsedAt, t);
}
