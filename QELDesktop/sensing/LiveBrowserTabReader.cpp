#include "sensing/LiveBrowserTabReader.h"

#include "judgement/WindowText.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/Utf8Text.h"
#include "sensing/DevToolsTabs.h"
#include "sensing/LoopbackHttp.h"

#include <algorithm>
#include <cctype>
#include <memory>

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

bool isHostCharacter(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'; }

// The text of the first editable single-line field of `element`'s tree in
// document order, outside any web page (whose own fields are the page's,
// not the browser's) and never inside a secret field. On the reader's queue.
std::optional<std::string> addressField(AccessibilityReader& reader, const AXElement& element, int depth, std::size_t& budget)
{
    if (depth > LiveBrowserTabReader::kAddressSearchDepth || budget == 0) return std::nullopt;
    --budget;
    const auto role = reader.string(element, AXAttribute::role);
    if (role == "AXWebArea" || WindowText::isSecure(role, reader.string(element, AXAttribute::subrole))) return std::nullopt;
    if (role == "AXTextField") {
        auto text = reader.string(element, AXAttribute::value);
        if (text && !Utf8Text::trimmed(*text).empty()) return text;
        return std::nullopt;
    }
    for (const auto& child : reader.children(element)) {
        if (auto found = addressField(reader, child, depth + 1, budget)) return found;
        if (budget == 0) break;
    }
    return std::nullopt;
}

// The address field's text of the application's focused window. On the
// reader's queue.
std::optional<std::string> liveTabAddressOfWindow(AccessibilityReader& reader, std::int32_t pid)
{
    const AXElement app = reader.application(pid);
    const AXElement window = app ? reader.focusedWindow(app) : nullptr;
    if (!window) return std::nullopt;
    std::size_t budget = LiveBrowserTabReader::kAddressSearchBudget;
    return addressField(reader, window, 0, budget);
}

} // namespace

std::optional<std::string> LiveBrowserTabReader::addressOf(std::string_view text)
{
    const std::string address = Utf8Text::trimmed(text);
    if (address.empty() || address.size() > 4096) return std::nullopt;
    if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return std::isspace(c) || c < 0x20; })) return std::nullopt;
    if (const auto scheme = address.find("://"); scheme != std::string::npos) {
        const bool named = scheme > 0 && std::all_of(address.begin(), address.begin() + std::ptrdiff_t(scheme), [](unsigned char c) {
            return std::isalnum(c) || c == '+' || c == '-' || c == '.';
        });
        return named ? std::optional<std::string>(address) : std::nullopt;
    }
    const std::string host = address.substr(0, address.find_first_of("/?#"));
    if (host.empty() || !std::all_of(host.begin(), host.end(), isHostCharacter)) return std::nullopt;
    if (host.find('.') == std::string::npos && host.rfind("localhost", 0) != 0) return std::nullopt; // a word, not a host
    return "https://" + host + "/";
}

std::optional<BrowserTab::Tab> LiveBrowserTabReader::readOverAccessibility(std::int32_t pid)
{
    if (!accessibility_ || pid <= 0) return std::nullopt;
    if (const auto app = apps_.app(pid); app && app->bundleId && BrowserTab::gecko().count(*app->bundleId)) return std::nullopt;
    const auto windowTitle = apps_.windowTitle(pid);
    if (!windowTitle) return std::nullopt;
    auto title = DevToolsTabs::pageTitleOf(*windowTitle);
    if (!title) return std::nullopt; // private, or privacy cannot be told
    // The search may outlive this wait: it holds only what it owns and the
    // reader, which finishes its queue before it goes.
    auto text = std::make_shared<std::optional<std::string>>();
    AccessibilityReader& reader = *accessibility_;
    const bool done = reader.runAndWait([&reader, text, pid] {
        if (!reader.available()) return; // asked on the bus, so off the main thread
        *text = liveTabAddressOfWindow(reader, pid);
    }, kAccessibilityWait);
    if (!done || !*text) return std::nullopt;
    auto url = addressOf(**text);
    if (!url) return std::nullopt;
    return BrowserTab::Tab{std::move(*url), std::move(*title)};
}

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

LiveBrowserTabReader::Listing LiveBrowserTabReader::readListing(std::uint16_t port)
{
    Listing listing;
    const auto version = LoopbackHttp::get(port, "/json/version", kTimeout);
    if (!version || version->status != 200 || !DevToolsTabs::isUserBrowser(version->body)) return listing;
    listing.userBrowser = true;
    if (const auto list = LoopbackHttp::get(port, "/json/list", kTimeout); list && list->status == 200) listing.pages = DevToolsTabs::pages(list->body);
    return listing;
}

void LiveBrowserTabReader::refresh(std::uint16_t port)
{
    auto& endpoint = endpoints_[port];
    if (endpoint.reading) return; // the answer on its way is fresh enough
    endpoint.reading = true;
    auto done = lifetime_.guard([this, port](Listing listing) {
        auto& endpoint = endpoints_[port];
        endpoint.reading = false;
        endpoint.listing = std::move(listing);
    });
    requests_.async([port, &queue = queue_, done = std::move(done)]() mutable {
        queue.post([done = std::move(done), listing = readListing(port)]() mutable { done(std::move(listing)); });
    });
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
    refresh(p);
    const auto& listing = endpoints_[p].listing;
    if (!listing || !listing->userBrowser) return std::nullopt;
    auto page = DevToolsTabs::activePage(listing->pages, *pageTitle);
    if (!page || !plainId(page->id)) return std::nullopt;
    return Found{p, std::move(*page)};
}

std::optional<BrowserTab::Tab> LiveBrowserTabReader::readActiveTab(std::int32_t pid)
{
    const auto found = find(pid);
    if (!found || (found->page.url.empty() && found->page.title.empty())) return readOverAccessibility(pid);
    return BrowserTab::Tab{found->page.url, found->page.title};
}

bool LiveBrowserTabReader::closeActiveTab(std::int32_t pid, const std::string& url)
{
    const auto found = find(pid);
    if (!found || url.empty() || found->page.url != url) return false;
    // The closed page leaves the list now, so no read names it meanwhile.
    if (auto& listing = endpoints_[found->port].listing) std::erase(listing->pages, found->page);
    requests_.async([port = found->port, path = "/json/close/" + found->page.id] { LoopbackHttp::get(port, path, kTimeout); });
    return true;
}

std::optional<BrowserTab::Tab> LiveBrowserTabReader::activeByName(const std::string& bundleId)
{
    const auto pid = processOf(bundleId);
    return pid ? readActiveTab(*pid) : std::nullopt;
}

bool LiveBrowserTabReader::closeActiveTabByName(const std::string& bundleId, const std::string& url)
{
    const auto pid = processOf(bundleId);
    return pid && closeActiveTab(*pid, url);
}

void LiveBrowserTabReader::probeActiveTab(std::optional<ProbeTarget> target, std::function<void(TabProbe)> done)
{
    // What the main thread knows goes along; the rest is asked on `requests`.
    const auto port = defaults_.integer(kPortKey);
    const bool portSet = port > 0 && port <= 65535;
    std::optional<std::int32_t> pid;
    if (target) pid = target->pid ? target->pid : processOf(target->bundleId);
    std::optional<std::string> pageTitle;
    if (pid && *pid > 0) {
        const auto app = apps_.app(*pid);
        const bool gecko = app && app->bundleId && BrowserTab::gecko().count(*app->bundleId);
        if (const auto windowTitle = apps_.windowTitle(*pid); windowTitle && !gecko) pageTitle = DevToolsTabs::pageTitleOf(*windowTitle);
    }
    auto answer = lifetime_.guard(std::move(done));
    requests_.async([portSet, port, pid, pageTitle, accessibility = accessibility_, &queue = queue_, answer = std::move(answer)]() mutable {
        TabProbe found;
        found.switchedOn = portSet;
        if (portSet && pageTitle) {
            const auto listing = readListing(static_cast<std::uint16_t>(port));
            if (listing.userBrowser) {
                if (auto page = DevToolsTabs::activePage(listing.pages, *pageTitle); page && !(page->url.empty() && page->title.empty())) {
                    found.tab = BrowserTab::Tab{page->url, page->title};
                }
            }
        }
        if (!found.tab && accessibility) {
            // The search may outlive the wait: it owns what it writes.
            struct Seen {
                bool on = false;
                std::optional<std::string> text;
            };
            auto seen = std::make_shared<Seen>();
            const bool search = pid && *pid > 0 && pageTitle.has_value();
            const bool finished = accessibility->runAndWait([accessibility, seen, pid, search] {
                seen->on = accessibility->available();
                if (seen->on && search) seen->text = liveTabAddressOfWindow(*accessibility, *pid);
            }, kAccessibilityWait);
            if (finished) {
                found.switchedOn = found.switchedOn || seen->on;
                if (auto url = seen->text ? addressOf(*seen->text) : std::nullopt) found.tab = BrowserTab::Tab{std::move(*url), *pageTitle};
            }
        }
        queue.post([answer = std::move(answer), found = std::move(found)]() mutable { answer(std::move(found)); });
    });
}
