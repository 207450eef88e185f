#include "sensing/LiveBrowserTabReader.h"

#include "sensing/DevToolsTabs.h"
#include "sensing/LoopbackHttp.h"

#include <algorithm>
#include <cctype>

struct LiveBrowserTabReader::Found {
    std::uint16_t port;
    DevToolsTabs::Page page;
};

namespace {

// A target id goes into a request path, so it must be a plain token.
bool plainId(const std::string& id)
{
    return !id.empty() && id.size() <= 128
        && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

} // namespace

std::optional<std::int32_t> LiveBrowserTabReader::processOf(const std::string& bundleId) const
{
    // The browser as a whole: its instance in front, else its first regular one.
    const auto instances = apps_.instances(bundleId);
    if (const auto front = apps_.frontmost(); front && front->bundleId == bundleId) return front->pid;
    for (const auto& app : instances) {
        if (app.policy == ActivationPolicy::regular) return app.pid;
    }
    return std::nullopt;
}

std::optional<LiveBrowserTabReader::Found> LiveBrowserTabReader::find(std::int32_t pid)
{
    const auto port = defaults_.integer(kPortKey);
    if (port <= 0 || port > 65535 || pid <= 0) return std::nullopt;
    const auto windowTitle = apps_.windowTitle(pid);
    if (!windowTitle) return std::nullopt;
    const auto pageTitle = DevToolsTabs::pageTitleOf(*windowTitle);
    if (!pageTitle) return std::nullopt; // private, or privacy cannot be told
    const auto p = static_cast<std::uint16_t>(port);
    const auto version = LoopbackHttp::get(p, "/json/version", kTimeout);
    if (!version || version->status != 200 || !DevToolsTabs::isUserBrowser(version->body)) return std::nullopt;
    const auto list = LoopbackHttp::get(p, "/json/list", kTimeout);
    if (!list || list->status != 200) return std::nullopt;
    auto page = DevToolsTabs::activePage(DevToolsTabs::pages(list->body), *pageTitle);
    if (!page || !plainId(page->id)) return std::nullopt;
    return Found{p, std::move(*page)};
}

std::optional<BrowserTab::Tab> LiveBrowserTabReader::readActiveTab(std::int32_t pid)
{
    const auto found = find(pid);
    if (!found || (found->page.url.empty() && found->page.title.empty())) return std::nullopt;
    return BrowserTab::Tab{found->page.url, found->page.title};
}

bool LiveBrowserTabReader::closeActiveTab(std::int32_t pid)
{
    const auto found = find(pid);
    if (!found) return false;
    const auto reply = LoopbackHttp::get(found->port, "/json/close/" + found->page.id, kTimeout);
    return reply && reply->status == 200;
}

std::optional<BrowserTab::Tab> LiveBrowserTabReader::activeByName(const std::string& bundleId)
{
    const auto pid = processOf(bundleId);
    return pid ? readActiveTab(*pid) : std::nullopt;
}

bool LiveBrowserTabReader::closeActiveTabByName(const std::string& bundleId)
{
    const auto pid = processOf(bundleId);
    return pid && closeActiveTab(*pid);
}
