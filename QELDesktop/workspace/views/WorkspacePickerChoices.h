#pragma once

#include "records/CatalogApp.h"
#include "workspace/launch/WorkspaceTabRef.h"
#include "workspace/model/WorkspaceResolver.h"

#include <cstddef>
#include <optional>
#include <vector>

// What the workspace pickers offer to add: the open browser tab and the
// catalogue's apps, leaving out what the workspace already holds. Pure;
// main thread like the pickers.
namespace WorkspacePickerChoices {

enum class Which { running, installed };
enum class Leave { nothingElse, unbindable }; // `unbindable`: also this program and the system surfaces

// The apps that are running (or not), whose name names a subject the
// workspace does not hold, by lower-cased name with ties in catalogue
// order, at most `limit`.
std::vector<CatalogApp> apps(const std::vector<CatalogApp>& catalog, Which which, const WorkspaceResolver::SubjectSet& present,
    std::size_t limit, Leave leave);

// Whether the tab is offered: its host gives a host key and that site is
// not in the workspace yet.
bool offersTab(const std::optional<WorkspaceTabRef>& tab, const WorkspaceResolver::SubjectSet& present);

} // namespace WorkspacePickerChoices
