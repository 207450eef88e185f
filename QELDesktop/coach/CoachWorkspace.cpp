#include "coach/CoachWorkspace.h"

#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"
#include "workspace/launch/WorkspaceSubject.h"
#include "workspace/launch/WorkspaceURL.h"
#include "workspace/model/WorkspaceEntry.h"
#include "workspace/model/WorkspaceResolver.h"

#include <unordered_set>

namespace {

using Kind = WorkspaceEntry::Resolution::Kind;

// What the words name before anything is resolved: a site by its host key
// when they hold a dot, else an app by the lower-cased words.
std::optional<WorkspaceSubject> spokenSubject(const std::string& text)
{
    if (text.find('.') != std::string::npos) {
        auto host = WorkspaceSubject::normalizedHost(text);
        if (!host) return std::nullopt;
        return WorkspaceSubject{WorkspaceSubject::Kind::website, std::move(*host)};
    }
    if (!Utf8Text::anyCodePoint(text, Utf8Text::isLetterOrNumber)) return std::nullopt;
    return WorkspaceSubject{WorkspaceSubject::Kind::app, Utf8Text::lowercased(text)};
}

// A site the resolver recognised, opened at its cleaned address.
std::optional<WorkspaceLaunchResource> siteResource(const std::string& text, WallTime now, const std::function<std::string()>& newId)
{
    const auto address = WorkspaceURL::sanitize(text);
    if (!address) return std::nullopt;
    const auto url = UrlComponents::parse(*address);
    if (!url || !url->host) return std::nullopt;
    const auto host = WorkspaceSubject::normalizedHost(*url->host);
    if (!host) return std::nullopt;
    return WorkspaceLaunchResource{newId(), {WorkspaceSubject::Kind::website, *host}, *host, *host, std::nullopt, *address,
        WorkspaceResourceSource::currentResource, now};
}

} // namespace

NamedWorkspace CoachWorkspace::build(const std::optional<std::string>& name, const std::vector<std::string>& entries,
    const std::vector<CatalogApp>& catalog, WallTime now, const std::function<std::string()>& newId)
{
    NamedWorkspace workspace;
    workspace.id = newId();
    workspace.name = name.value_or("");
    workspace.createdAt = workspace.updatedAt = workspace.lastUsedAt = now;

    std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> seen;
    for (const auto& entry : entries) {
        const auto text = Utf8Text::trimmed(entry);
        if (text.empty()) continue;
        const auto spoken = spokenSubject(text);
        if (!spoken) continue;
        if (workspace.resources.size() == kMaxResources) continue;

        const auto resolution = WorkspaceEntry::resolve(text, catalog);
        std::optional<WorkspaceLaunchResource> resource;
        switch (resolution.kind) {
        case Kind::installed:
        case Kind::ambiguous:
            if (resolution.app) resource = WorkspaceResolver::resource(*resolution.app, now, newId);
            break;
        case Kind::site: resource = siteResource(text, now, newId); break;
        case Kind::web:
        case Kind::unknown:
            resource = WorkspaceLaunchResource{newId(), *spoken, text, text, std::nullopt, std::nullopt, WorkspaceResourceSource::userSelected, now};
            break;
        }
        if (!resource || !seen.insert(resource->subject).second) continue;
        workspace.resources.push_back(std::move(*resource));
    }
    return workspace;
}
