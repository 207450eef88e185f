/*
 * Derives three facts from a judged workspace row: the address it opens, whether it opens in the
 * browser, and the subject keys it counts under during a session. launchURL is the base for the
 * other two, so a settled destination changes all three answers.
 */
#include "workspace/model/WorkspaceResourceState.h"

#include "platform/UrlComponents.h"
#include "workspace/model/WorkspaceWebHomes.h"

#include <algorithm>

namespace {

void appendOnce(std::vector<std::string>& keys, const std::optional<std::string>& key)
{
    // Keeps first-seen order and skips an absent key or one already listed, so a host equal to the
    // subject key is not added twice.
    if (key && std::find(keys.begin(), keys.end(), *key) == keys.end()) keys.push_back(*key);
}

} // namespace

std::optional<std::string> WorkspaceResourceState::launchURL() const
{
    if (destination) return destination;
    if (readiness == WorkspaceReadiness::browser && !resource.launchURL) return webHome;
    return resource.launchURL;
}

bool WorkspaceResourceState::opensInBrowser() const
{
    if (readiness == WorkspaceReadiness::browser) return true;
    // A ready row that has a bundle id opens as an app even when it also has an address.
    return readiness == WorkspaceReadiness::ready && !resource.bundleId && launchURL();
}

std::vector<std::string> WorkspaceResourceState::allowanceKeys() const
{
    std::vector<std::string> keys{resource.subject.key};
    if (const auto url = launchURL()) {
        const auto parts = UrlComponents::parse(*url);
        if (parts && parts->host && !parts->host->empty()) appendOnce(keys, WorkspaceSubject::normalizedHost(*parts->host));
    }
    if (resource.subject.kind == WorkspaceSubject::Kind::app) {
        // The semantic entry is tried first; the display name is used only when the entry names no
        // web home.
        auto home = WorkspaceWebHomes::home(resource.semanticEntry);
        if (!home) home = WorkspaceWebHomes::home(resource.displayName);
        if (home) appendOnce(keys, WorkspaceSubject::normalizedHost(*home));
    }
    return keys;
}
