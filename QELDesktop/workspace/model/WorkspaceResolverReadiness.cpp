// The readiness half of WorkspaceResolver: judging members, the candidate
// apps of a word and the page of a web app.
#include "workspace/model/WorkspaceResolver.h"

#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"
#include "workspace/model/WorkspaceNewDocument.h"
#include "workspace/model/WorkspaceURL.h"
#include "workspace/model/WorkspaceWebHomes.h"

#include <algorithm>

namespace WorkspaceResolver {

namespace {

// Caps the list that `candidates` returns and that `readiness` offers as a choice.
constexpr std::size_t kMaxCandidates = 6;

// The page of an entry's web home, when it has one with a host key.
std::optional<std::string> webHomePage(const WorkspaceLaunchResource& r, std::optional<std::string>& home)
{
    // The raw home goes out through `home`, so the caller can look up a new-document page by home
    // rather than by the built page. The semantic entry is tried before the display name.
    home = WorkspaceWebHomes::home(r.semanticEntry);
    if (!home) home = WorkspaceWebHomes::home(r.displayName);
    if (!home) return std::nullopt;
    const auto key = WorkspaceSubject::normalizedHost(*home);
    if (!key) return std::nullopt;
    // The page is rebuilt from the normalized host key, so any path of the home is not kept.
    return homePage(*key);
}

} // namespace

WorkspaceResourceState readiness(const WorkspaceLaunchResource& resource, const Catalog& catalog, const SubjectSet& removed,
    WorkspaceArtifactIntent asked, const std::optional<std::string>& settled)
{
    WorkspaceResourceState state;
    state.resource = resource;
    auto& r = state.resource;

    // Binding runs before every check, so even a removed member's state carries a bundle id found
    // here. Only unbound app subjects without an address are matched, semantic entry first.
    if (!r.bundleId && !r.launchURL && r.subject.kind == WorkspaceSubject::Kind::app) {
        auto app = matchApp(r.semanticEntry, catalog);
        if (!app) app = matchApp(r.displayName, catalog);
        if (app && mayBind(*app)) r.bundleId = app->bundleId;
    }
    const bool bound = r.bundleId.has_value();

    // Removed wins over every other check and clears the intent.
    if (removed.contains(r.subject)) {
        state.readiness = WorkspaceReadiness::removed;
        state.intent = WorkspaceArtifactIntent::none;
        return state;
    }
    // A settled destination that cleans makes the member ready with that address, even when the
    // ask is for an existing named item.
    if (auto destination = WorkspaceURL::sanitize(settled.value_or(""))) {
        state.readiness = WorkspaceReadiness::ready;
        state.destination = std::move(destination);
        state.intent = asked;
        return state;
    }
    // A bound or addressed member is ready, unless the ask is for an existing named item, which
    // first needs a destination.
    if (bound || r.launchURL) {
        const bool existing = asked == WorkspaceArtifactIntent::existingNamed;
        state.readiness = existing ? WorkspaceReadiness::needsDestination : WorkspaceReadiness::ready;
        state.intent = asked;
        return state;
    }
    std::optional<std::string> home;
    // Only unbound, unaddressed members reach the web home. A new-document ask swaps in the
    // blank-item page when the home is in that table, and otherwise keeps the home page.
    if (auto page = webHomePage(r, home)) {
        state.intent = asked;
        state.webHome = std::move(page);
        switch (asked) {
        case WorkspaceArtifactIntent::existingNamed: state.readiness = WorkspaceReadiness::needsDestination; break;
        case WorkspaceArtifactIntent::none: state.readiness = WorkspaceReadiness::browser; break;
        case WorkspaceArtifactIntent::newDocument:
            state.readiness = WorkspaceReadiness::browser;
            if (auto blank = WorkspaceNewDocument::url(*home)) state.webHome = std::move(blank);
            break;
        }
        return state;
    }
    state.intent = asked;
    // A website subject without a web home opens its host's page in the browser.
    if (r.subject.kind == WorkspaceSubject::Kind::website) {
        if (const auto key = WorkspaceSubject::normalizedHost(r.subject.key)) {
            state.readiness = WorkspaceReadiness::browser;
            state.webHome = homePage(*key);
            return state;
        }
    }
    // Two or more candidates ask the user to choose. A single candidate is not offered, and the
    // member is unavailable.
    if (auto found = candidates(r.semanticEntry, catalog); found.size() >= 2) {
        state.readiness = WorkspaceReadiness::needsChoice;
        state.candidates = std::move(found);
        return state;
    }
    state.readiness = WorkspaceReadiness::unavailable;
    return state;
}

std::vector<CatalogApp> candidates(std::string_view entry, const Catalog& catalog)
{
    const std::string key = fold(entry);
    // Keys under three characters give no candidates at all, even for an exact name.
    if (Utf8Text::length(key) < 3) return {};
    const AliasRow* row = nullptr;
    for (const auto& alias : aliases())
        if (alias.word == key) row = &alias;

    std::vector<std::string> names;
    names.reserve(catalog.size());
    for (const auto& app : catalog) names.push_back(fold(app.name));

    std::vector<CatalogApp> out;
    // Keeps catalogue order within a pass and pass order across passes, with one entry per bundle
    // id.
    const auto collect = [&](auto&& holds) {
        for (std::size_t i = 0; i < catalog.size(); ++i) {
            // Nothing offers this program or a system surface as a member's app.
            if (!holds(names[i]) || !mayBind(catalog[i])) continue;
            const bool seen = std::any_of(out.begin(), out.end(), [&](const CatalogApp& app) { return app.bundleId == catalog[i].bundleId; });
            if (!seen) out.push_back(catalog[i]);
        }
    };
    collect([&](const std::string& name) { return name == key; });
    if (row) collect([&](const std::string& name) { return std::find(row->names.begin(), row->names.end(), name) != row->names.end(); });
    // The prefix pass also covers every exact match, which the bundle-id check skips.
    collect([&](const std::string& name) { return name.starts_with(key); });
    // Trimmed only after all passes, so exact and alias hits take the first places.
    if (out.size() > kMaxCandidates) out.resize(kMaxCandidates);
    if (out.empty()) {
        // Only an empty result retries without the qualifier. "Notes for mac", with no app name
        // starting "notesformac", retries as "Notes".
        if (const auto bare = withoutQualifier(entry)) return candidates(*bare, catalog);
    }
    return out;
}

std::optional<std::string> browserHome(std::string_view entry)
{
    // A known web home wins over the entry's own host.
    if (const auto home = WorkspaceWebHomes::home(entry)) {
        if (const auto key = WorkspaceSubject::normalizedHost(*home)) return homePage(*key);
    }
    const auto key = WorkspaceSubject::normalizedHost(entry);
    if (!key) return std::nullopt;
    std::string page = homePage(*key);
    if (*key == "localhost") {
        // A local server is told apart by its port: "localhost:3000/app"
        // opens port 3000, not the default one.
        const std::string trimmed = Utf8Text::trimmed(entry);
        const bool hasScheme = trimmed.find("://") != std::string::npos;
        // A scheme is added when missing, so the parser reads "localhost:3000" as host and port.
        const auto parts = UrlComponents::parse(hasScheme ? trimmed : "http://" + trimmed);
        if (parts && parts->port) page += ":" + std::to_string(*parts->port);
    }
    return page;
}

} // namespace WorkspaceResolver
