#pragma once

#include "platform/Clock.h"
#include "records/WorkspaceLaunchResource.h"
#include "workspace/model/WorkspaceResourceState.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class BrowserCatalog;

// The application the user was in just before a start, offered as a
// one-step addition to the workspace. Held by the preflight; never stored
// on its own.
struct JustUsedApp {
    std::string bundleId; // as reported
    std::string name; // trimmed

    bool operator==(const JustUsedApp&) const = default;

    // The suggestion, unless the app is this program (`ownBundle` compared
    // without case, this program's id exactly), a browser, a system
    // surface, already a member (bundle ids without case), or has no name.
    static std::optional<JustUsedApp> suggest(const std::optional<std::string>& bundleId, const std::optional<std::string>& name,
        const std::optional<std::string>& ownBundle, const std::vector<WorkspaceResourceState>& states,
        const BrowserCatalog& browsers);

    // An app member picked by the user, keyed by the lower-cased name;
    // nothing when the name names no app (it has a dot, or no letter or
    // digit).
    std::optional<WorkspaceLaunchResource> resource(WallTime now, const std::function<std::string()>& newId) const;
};
