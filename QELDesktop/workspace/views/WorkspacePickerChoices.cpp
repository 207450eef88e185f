/*
 * Filters and orders what the workspace pickers offer from the catalogue and the front tab,
 * skipping any app or site whose subject the workspace already holds.
 */
#include "workspace/views/WorkspacePickerChoices.h"

#include "platform/Utf8Text.h"

#include <algorithm>

namespace WorkspacePickerChoices {

std::vector<CatalogApp> apps(const std::vector<CatalogApp>& catalog, Which which, const WorkspaceResolver::SubjectSet& present,
    std::size_t limit, Leave leave)
{
    std::vector<std::pair<std::string, const CatalogApp*>> kept;
    for (const auto& app : catalog) {
        // The running flag must match which: installed keeps only apps that are not running.
        if (app.isRunning != (which == Which::running)) continue;
        if (leave == Leave::unbindable && !WorkspaceResolver::mayBind(app)) continue;
        // An app whose name gives no subject is dropped.
        const auto subject = WorkspaceSubject::ofEntry(app.name);
        if (!subject || present.contains(*subject)) continue;
        kept.emplace_back(Utf8Text::lowercased(app.name), &app);
    }
    // The stable sort keeps catalogue order for names that are equal once lower-cased, such as
    // "Notes" and "notes".
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CatalogApp> out;
    // The limit is applied after sorting, so a limit of 0 returns nothing.
    for (std::size_t i = 0; i < kept.size() && i < limit; ++i) out.push_back(*kept[i].second);
    return out;
}

bool offersTab(const std::optional<WorkspaceTabRef>& tab, const WorkspaceResolver::SubjectSet& present)
{
    if (!tab) return false;
    // A host that gives no key means the tab is not offered.
    const auto key = WorkspaceSubject::normalizedHost(tab->host);
    return key && !present.contains(WorkspaceSubject{WorkspaceSubject::Kind::website, *key});
}

} // namespace WorkspacePickerChoices
