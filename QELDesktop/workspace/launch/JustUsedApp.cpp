/*
 * Decides whether the app the user was just in may be offered as a workspace member, and turns an
 * accepted offer into a launch resource. suggest applies its filters in order and returns nothing
 * at the first one that fails; resource builds a member only when WorkspaceSubject::ofEntry reads
 * the stored name as an app.
 */
#include "workspace/launch/JustUsedApp.h"

#include "judgement/BrowserCatalog.h"
#include "platform/AppFolders.h"
#include "platform/Utf8Text.h"
#include "workspace/model/WorkspaceExclusions.h"

#include <algorithm>

std::optional<JustUsedApp> JustUsedApp::suggest(const std::optional<std::string>& bundleId, const std::optional<std::string>& name,
    const std::optional<std::string>& ownBundle, const std::vector<WorkspaceResourceState>& states, const BrowserCatalog& browsers)
{
    if (!bundleId || bundleId->empty() || !name) return std::nullopt;
    std::string trimmed = Utf8Text::trimmed(*name);
    // A name of only blanks is refused here, so a returned suggestion always carries a non-empty
    // trimmed name.
    if (trimmed.empty()) return std::nullopt;
    const std::string lowered = Utf8Text::lowercased(*bundleId);
    if (ownBundle && Utf8Text::lowercased(*ownBundle) == lowered) return std::nullopt;
    if (browsers.isBrowser(*bundleId)) return std::nullopt;
    if (*bundleId == AppFolders::kAppId) return std::nullopt;
    if (WorkspaceExclusions::neverHide().contains(*bundleId)) return std::nullopt; // a system surface
    // Ids are compared lower-cased, so a member stored as "Org.Foo" blocks a suggestion of
    // "org.foo"; members without a bundle id never match.
    const bool member = std::any_of(states.begin(), states.end(), [&](const WorkspaceResourceState& state) {
        return state.resource.bundleId && Utf8Text::lowercased(*state.resource.bundleId) == lowered;
    });
    if (member) return std::nullopt;
    return JustUsedApp{*bundleId, std::move(trimmed)};
}

std::optional<WorkspaceLaunchResource> JustUsedApp::resource(WallTime now, const std::function<std::string()>& newId) const
{
    const auto subject = WorkspaceSubject::ofEntry(name);
    if (!subject || subject->kind != WorkspaceSubject::Kind::app) return std::nullopt;
    WorkspaceLaunchResource out;
    // newId is called only after the subject check passes, so a refused name consumes no id.
    out.id = newId();
    out.subject = *subject;
    out.displayName = name;
    out.semanticEntry = name;
    out.bundleId = bundleId;
    out.source = WorkspaceResourceSource::userSelected;
    out.createdAt = now;
    return out;
}
