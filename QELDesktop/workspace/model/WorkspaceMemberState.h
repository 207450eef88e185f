#pragma once

#include "records/CatalogApp.h"
#include "records/WorkspaceLaunchResource.h"
#include "records/WorkspaceReadiness.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One workspace member as judged before a start: what the launch engine
// reads of the resolver's verdict.
struct WorkspaceMemberState {
    WorkspaceLaunchResource resource;
    WorkspaceReadiness readiness = WorkspaceReadiness::ready;
    std::optional<std::string> webHome;     // the address an app member opens as a site
    std::optional<std::string> destination; // the settled address of a document
    // The keys that allow this member while a session runs: the app's
    // bundle id, the site's host, the web home's host.
    std::vector<std::string> allowanceKeys;

    bool operator==(const WorkspaceMemberState&) const = default;
};

// The resolver's rules as the launch engine uses them: typed words into
// resources, a resource's readiness, and the folded form of a name. The
// resolver owns them; the engine calls them only through this.
class WorkspaceMemberRules {
public:
    virtual ~WorkspaceMemberRules() = default;

    // Typed apps and sites into resources against the catalogue; a
    // resource of `existing` with the same subject, not a guess, is reused.
    virtual std::vector<WorkspaceLaunchResource> resolve(const std::vector<std::string>& apps, const std::vector<std::string>& sites,
        const std::vector<CatalogApp>& catalog, const std::vector<WorkspaceLaunchResource>& existing, WallTime now) const = 0;
    // The readiness of one resource with the artifact intent of its name
    // under the session's first action and definition of done.
    virtual WorkspaceMemberState readiness(const WorkspaceLaunchResource& resource, const std::vector<CatalogApp>& catalog,
        const std::optional<std::string>& firstAction, const std::string& definitionOfDone,
        const std::optional<std::string>& destination) const = 0;
    // Lower-cased, letters and digits only.
    virtual std::string fold(std::string_view name) const = 0;
};
