#pragma once

#include "platform/Clock.h"
#include "records/CatalogApp.h"
#include "records/WorkspaceArtifactIntent.h"
#include "records/WorkspaceLaunchResource.h"
#include "records/WorkspaceSubject.h"
#include "workspace/model/WorkspaceResourceState.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Turns loose words (an app name, an app name with a qualifier such as
// "for mac", a site host) into workspace members matched against the
// installed-app catalogue, and judges whether each member can open. What a
// word names is always `WorkspaceSubject::ofEntry`'s answer. This program
// and the system surfaces never become a member's app.
//
// Stateless and pure apart from the ids and times the caller hands in;
// safe from any thread. Nothing is cached: each match folds the catalogue
// names again, which a catalogue of a few hundred apps allows.
namespace WorkspaceResolver {

using IdMaker = std::function<std::string()>;
using Catalog = std::vector<CatalogApp>;
using SubjectSet = std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>;

struct AliasRow {
    std::string_view word; // folded
    std::vector<std::string_view> names; // folded names of the apps it stands for
};

// 14 rows, from a folded word to the folded names of the apps it means.
std::span<const AliasRow> aliases();
// 7 trailing word sequences that only say which version of an app is
// meant, in the order they are tried.
std::span<const std::vector<std::string_view>> qualifiers();

// Lower-cased, with only letters, marks and numbers kept.
std::string fold(std::string_view text);

// The words before the first trailing qualifier that leaves at least one
// word, in their letter case, joined by single blanks; nothing when none
// applies.
std::optional<std::string> withoutQualifier(std::string_view text);

// The installed app a word names, by five passes (exact, alias, alias
// either way, prefix of three characters or more, without a qualifier);
// in a pass, copies of one app prefer a running one, and several apps are
// ambiguous unless the running ones are all one app.
std::optional<CatalogApp> matchApp(std::string_view word, const Catalog& catalog);

// Whether an app may be a member's app: not this program, not a system
// surface.
bool mayBind(const CatalogApp& app);

// A member for a picked catalogue app; nothing when its name names no app
// subject (it has a dot, or no letter or digit).
std::optional<WorkspaceLaunchResource> resource(const CatalogApp& app, WallTime now, const IdMaker& newId);

// A member opening a site address: the cleaned address, keyed and named by
// its host key, source `currentResource`; nothing when the address does not
// clean or its host gives no key.
std::optional<WorkspaceLaunchResource> siteResource(std::string_view address, WallTime now, const IdMaker& newId);

// A member for one typed entry: a site by its host key, else the matched
// app, else a bare app word; nothing for blank text or a dotted text
// without a host key.
std::optional<WorkspaceLaunchResource> typedResource(std::string_view text, const Catalog& catalog, WallTime now,
    const IdMaker& newId);

// A commitment's expected apps, then its sites, as members: each subject
// once, a member of `existing` that the user picked reused unchanged, the
// rest guessed afresh.
std::vector<WorkspaceLaunchResource> resolve(const std::vector<std::string>& apps, const std::vector<std::string>& sites,
    const Catalog& catalog, const std::vector<WorkspaceLaunchResource>& existing, WallTime now, const IdMaker& newId);

// How one member can open, in this order: removed, settled destination,
// bound or addressed, web home, site, choice of apps, unavailable.
WorkspaceResourceState readiness(const WorkspaceLaunchResource& resource, const Catalog& catalog, const SubjectSet& removed,
    WorkspaceArtifactIntent asked, const std::optional<std::string>& settled);

// Up to 6 installed apps a word may mean: exact, forward alias, prefix (a
// key of three characters or more), else those of the word without its
// qualifier; never this program or a system surface.
std::vector<CatalogApp> candidates(std::string_view entry, const Catalog& catalog);

// The states without a later row of the same app (bundle ids compared
// lower-cased); rows without an app all stay.
std::vector<WorkspaceResourceState> dedupeByApp(const std::vector<WorkspaceResourceState>& states);

// The page a web app or site entry opens: its web home's, else its own
// host's; a local address keeps its port.
std::optional<std::string> browserHome(std::string_view entry);

// "https://" and the host key, or "http://localhost" for "localhost".
std::string homePage(std::string_view hostKey);

} // namespace WorkspaceResolver
