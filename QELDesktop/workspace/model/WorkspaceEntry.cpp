/*
 * Turns what a user types into workspace members. suggestions offers matching installed apps, then
 * the current tab's host, then known web homes. It skips subjects already present or already
 * offered, and stops at limit. resolve classifies an entry as a site, an installed app, an
 * ambiguous app that also has a web home, a web home, or unknown. member builds a launch resource
 * from that result.
 */
#include "workspace/model/WorkspaceEntry.h"

#include "platform/Utf8Text.h"
#include "workspace/model/WorkspaceResolver.h"
#include "workspace/model/WorkspaceWebHomes.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace WorkspaceEntry {

std::vector<Suggestion> suggestions(std::string_view typed, const std::vector<CatalogApp>& catalog,
    const std::optional<std::string>& tabHost, const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>& present,
    std::size_t limit)
{
    std::vector<Suggestion> out;
    const std::string trimmed = Utf8Text::trimmed(typed);
    const std::string key = WorkspaceResolver::fold(trimmed);
    // Entries under two characters after folding, such as "g", get no suggestions.
    if (Utf8Text::length(key) < 2) return out;

    std::set<std::string> offered;
    // Groups are offered in order, so at the limit apps crowd out the tab host and web homes.
    // Duplicates are found by the composed subject key.
    const auto offer = [&](Suggestion suggestion) {
        if (out.size() >= limit) return;
        const auto subject = WorkspaceSubject::ofEntry(suggestion.entry);
        if (!subject || present.contains(*subject)) return;
        if (!offered.insert(Utf8Text::composed(subject->key)).second) return;
        out.push_back(std::move(suggestion));
    };

    struct Installed {
        const CatalogApp* app;
        bool exact;
        std::string lower;
    };
    std::vector<Installed> apps;
    for (const auto& app : catalog) {
        if (!WorkspaceResolver::mayBind(app)) continue;
        const std::string name = WorkspaceResolver::fold(app.name);
        // Only apps that mayBind and whose folded name starts with the folded key are kept.
        if (name.starts_with(key)) apps.push_back({&app, name == key, Utf8Text::lowercased(app.name)});
    }
    std::stable_sort(apps.begin(), apps.end(), [](const Installed& a, const Installed& b) {
        // An exact name comes first, then running apps, then lowercase names in order. Example:
        // for "notes", "Notes" leads, and a running "Notes Plus" precedes an idle "Notes Archive".
        return std::tuple(!a.exact, !a.app->isRunning, a.lower) < std::tuple(!b.exact, !b.app->isRunning, b.lower);
    });
    for (const auto& found : apps)
        offer({found.app->name, found.app->name, Suggestion::Installed{found.app->bundleId, found.app->isRunning}});

    // The tab host matches by its folded form or by a plain lowercase prefix of the trimmed entry.
    if (tabHost && (WorkspaceResolver::fold(*tabHost).starts_with(key) || tabHost->starts_with(Utf8Text::lowercased(trimmed))))
        offer({*tabHost, *tabHost, Suggestion::OpenTab{}});

    std::vector<WorkspaceWebHomes::Row> rows;
    for (const auto& row : WorkspaceWebHomes::table())
        if (row.word.starts_with(key) || WorkspaceResolver::fold(row.home).starts_with(key)) rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        // A word equal to the key comes first, then shorter words, then alphabetical order.
        return std::tuple(a.word != key, a.word.size(), a.word) < std::tuple(b.word != key, b.word.size(), b.word);
    });
    for (const auto& row : rows) offer({std::string(row.home), std::string(row.home), Suggestion::Web{}});
    return out;
}

Resolution resolve(std::string_view entry, const std::vector<CatalogApp>& catalog)
{
    const std::string trimmed = Utf8Text::trimmed(entry);
    const auto subject = WorkspaceSubject::ofEntry(trimmed);
    // An entry with no subject gives the default-constructed Resolution.
    if (!subject) return {};
    if (subject->kind == WorkspaceSubject::Kind::website) return {Resolution::Kind::site, std::nullopt, subject->key};
    const auto home = WorkspaceWebHomes::home(trimmed);
    if (const auto app = WorkspaceResolver::matchApp(trimmed, catalog); app && WorkspaceResolver::mayBind(*app)) {
        // When the entry names both an app and a web home, it binds to the app only if
        // withoutQualifier holds; otherwise it is ambiguous and carries both.
        if (!home || WorkspaceResolver::withoutQualifier(trimmed)) return {Resolution::Kind::installed, *app, std::nullopt};
        return {Resolution::Kind::ambiguous, *app, home};
    }
    if (home) return {Resolution::Kind::web, std::nullopt, home};
    return {};
}

std::optional<WorkspaceLaunchResource> member(std::string_view entry, const std::vector<CatalogApp>& catalog, WallTime now,
    const std::function<std::string()>& newId)
{
    const std::string trimmed = Utf8Text::trimmed(entry);
    const auto subject = WorkspaceSubject::ofEntry(trimmed);
    if (!subject) return std::nullopt;
    const auto resolution = resolve(trimmed, catalog);
    switch (resolution.kind) {
    case Resolution::Kind::installed:
    case Resolution::Kind::ambiguous:
        // Installed and ambiguous both build the app's resource.
        if (!resolution.app) return std::nullopt;
        return WorkspaceResolver::resource(*resolution.app, now, newId);
    case Resolution::Kind::site: return WorkspaceResolver::siteResource(trimmed, now, newId);
    case Resolution::Kind::web:
    case Resolution::Kind::unknown: break;
    }
    // Web and unknown entries become a user-selected resource with a fresh id, carrying the
    // trimmed entry in both text fields.
    return WorkspaceLaunchResource{newId(), *subject, trimmed, trimmed, std::nullopt, std::nullopt, WorkspaceResourceSource::userSelected, now};
}

} // namespace WorkspaceEntry
