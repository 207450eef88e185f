#pragma once

#include "records/CatalogApp.h"
#include "records/WorkspaceArtifactIntent.h"
#include "records/WorkspaceLaunchResource.h"
#include "records/WorkspaceReadiness.h"

#include <optional>
#include <string>
#include <vector>

// One workspace member as judged before a start (`WorkspaceResolver::
// readiness`): the member, possibly bound to an installed app on the way,
// and how it can open. Never stored.
struct WorkspaceResourceState {
    WorkspaceLaunchResource resource;
    WorkspaceReadiness readiness = WorkspaceReadiness::ready;
    std::optional<std::string> webHome; // the page to open in the browser
    std::vector<CatalogApp> candidates; // only for needsChoice
    WorkspaceArtifactIntent intent = WorkspaceArtifactIntent::none;
    std::optional<std::string> destination; // a settled destination URL

    bool operator==(const WorkspaceResourceState&) const = default;

    // The destination; else a browser row's web home when the member has no
    // address of its own; else the member's own address.
    std::optional<std::string> launchURL() const;

    // A browser row, or a ready row without an app that opens an address.
    bool opensInBrowser() const;

    // The subject keys under which the member counts as work while the
    // session runs: its own key, the host of the address it opens, and for
    // an app the home of its web version, each once.
    std::vector<std::string> allowanceKeys() const;
};
