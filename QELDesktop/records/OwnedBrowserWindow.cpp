/*
 * Decides whether a window the program opened has since been changed, and converts the record to
 * and from JSON. isUnchanged first compares the current tab count with the recorded one. It then
 * requires each web tab's host, lower-cased and without www, to equal or be a subdomain-relative
 * of one of the recorded hosts.
 */
#include "records/OwnedBrowserWindow.h"

#include "platform/AsciiText.h"
#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"
#include "records/WorkspaceJson.h"

#include <algorithm>

using namespace JsonFields;

namespace {

// True only for a strict subdomain: the host must be longer than the parent, and the character
// just before the parent's suffix must be a dot.
bool isSubdomain(std::string_view host, std::string_view parent)
{
    return host.size() > parent.size() && host.ends_with(parent) && host[host.size() - parent.size() - 1] == '.';
}

} // namespace

bool OwnedBrowserWindow::isUnchanged(const OwnedBrowserWindow& window,
    const std::optional<std::vector<std::string>>& currentURLs)
{
    if (!window.openedTabCount) return true;
    if (!currentURLs) return false;
    if (static_cast<std::int64_t>(currentURLs->size()) != *window.openedTabCount) return false;

    std::vector<std::string> opened;
    // Recorded hosts are lower-cased and empty ones dropped; unlike the current hosts, they are
    // not stripped of www here.
    for (const auto& host : window.openedHosts.value_or(std::vector<std::string>{}))
        if (!host.empty()) opened.push_back(Utf8Text::lowercased(host));

    for (const auto& url : *currentURLs) {
        const auto parts = UrlComponents::parse(url);
        // Blank pages and the browser's own pages never count against it.
        if (!parts || (parts->scheme != "http" && parts->scheme != "https") || !parts->host || parts->host->empty())
            continue;
        std::string host(AsciiText::withoutWww(Utf8Text::lowercased(*parts->host)));
        const bool matches = std::any_of(opened.begin(), opened.end(), [&](const std::string& openedHost) {
            // For example, an opened host mail.example.com accepts a tab on example.com, and an
            // opened example.com accepts docs.example.com.
            return host == openedHost || isSubdomain(host, openedHost) || isSubdomain(openedHost, host);
        });
        if (!matches) return false;
    }
    return true;
}

void to_json(nlohmann::json& json, const OwnedBrowserWindow& window)
{
    json = {
        {"browserBundleId", window.browserBundleId},
        {"windowId", window.windowId},
        {"openedAt", WorkspaceJson::dateText(window.openedAt)},
    };
    putOptional(json, "openedTabCount", window.openedTabCount);
    putOptional(json, "openedHosts", window.openedHosts);
}

void from_json(const nlohmann::json& json, OwnedBrowserWindow& window)
{
    requireObject(json);
    window.browserBundleId = asString(required(json, "browserBundleId"));
    window.windowId = asString(required(json, "windowId"));
    window.openedAt = WorkspaceJson::asDate(required(json, "openedAt"));
    window.openedTabCount = optionalField(json, "openedTabCount", integer);
    window.openedHosts = optionalField(json, "openedHosts", stringList);
}
