/*
 * Holds the fixed browser tables as function-local statics and derives two sets from the desktop's
 * handler lists on first use, under a once flag. The static lookups need no instance. isBrowser,
 * httpsHandlers and webBrowsers can trigger the one-time query of the handler source, after which
 * both derived sets stay as they are. runningBrowserBundle scans the running applications for the
 * first regular one found in the name-readable tables.
 */
#include "sensing/BrowserTab.h"

#include "platform/AppAliases.h"

#include <algorithm>
#include <cctype>

const std::map<std::string, std::string, std::less<>>& BrowserTab::chromium()
{
    // Built on the first call with thread-safe static initialisation; the std::less<> comparator
    // lets find and count take a string_view without building a string.
    static const std::map<std::string, std::string, std::less<>> table = {
        {"com.google.Chrome", "Google Chrome"},
        {"com.google.Chrome.canary", "Google Chrome Canary"},
        {"com.google.Chrome.beta", "Google Chrome Beta"},
        {"com.brave.Browser", "Brave Browser"},
        {"com.brave.Browser.beta", "Brave Browser Beta"},
        {"com.brave.Browser.nightly", "Brave Browser Nightly"},
        {"com.microsoft.edgemac", "Microsoft Edge"},
        {"com.microsoft.edgemac.Beta", "Microsoft Edge Beta"},
        {"com.operasoftware.Opera", "Opera"},
        {"com.vivaldi.Vivaldi", "Vivaldi"},
        {"company.thebrowser.Browser", "Arc"},
        {"net.imput.helium", "Helium"},
        {"com.pushplaybang.Thorium", "Thorium"},
        {"org.chromium.Chromium", "Chromium"},
        {"com.naver.Whale", "Whale"},
        {"ru.yandex.desktop.yandex-browser", "Yandex"},
        {"com.sigmaos.sigmaos.macos", "SigmaOS"},
        {"com.duckduckgo.macos.browser", "DuckDuckGo"},
    };
    return table;
}

const std::set<std::string, std::less<>>& BrowserTab::gecko()
{
    static const std::set<std::string, std::less<>> set = {
        "app.zen-browser.zen", "org.mozilla.firefox", "org.mozilla.firefoxdeveloperedition", "org.mozilla.nightly",
        "org.mozilla.librewolf", "net.waterfox.waterfox", "org.torproject.torbrowser", "org.mozilla.floorp",
    };
    return set;
}

const std::set<std::string, std::less<>>& BrowserTab::safari()
{
    static const std::set<std::string, std::less<>> set = {"com.apple.Safari", "com.apple.SafariTechnologyPreview"};
    return set;
}

const std::vector<std::pair<std::string, std::string>>& BrowserTab::suggestable()
{
    // Order matters: suggestions takes the first installed row, so earlier rows are preferred.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"com.google.Chrome", "Chrome"},
        {"com.brave.Browser", "Brave"},
        {"company.thebrowser.Browser", "Arc"},
        {"com.microsoft.edgemac", "Edge"},
        {"com.vivaldi.Vivaldi", "Vivaldi"},
        {"com.operasoftware.Opera", "Opera"},
    };
    return table;
}

void BrowserTab::compute() const
{
    // call_once runs the query once even with concurrent callers; if the body throws, the flag
    // stays unset and a later call tries again.
    std::call_once(once_, [this] {
        // Without a source, https_ stays empty and web_ holds only the fixed tables.
        const Handlers handlers = source_ ? source_() : Handlers{};
        https_.insert(handlers.https.begin(), handlers.https.end());
        for (const auto& id : handlers.https) {
            // An https handler counts as a web browser only when it also opens http and HTML. An
            // app listed only for https stays out of web_, yet is still in https_.
            if (handlers.http.count(id) && handlers.html.count(id)) web_.insert(id);
        }
        // The fixed tables join web_ whatever the desktop reports.
        web_.insert(gecko().begin(), gecko().end());
        web_.insert(safari().begin(), safari().end());
        for (const auto& [id, name] : chromium()) web_.insert(id);
    });
}

std::optional<std::string> BrowserTab::chromiumName(std::string_view bundleId) const
{
    const auto it = chromium().find(bundleId);
    if (it == chromium().end()) return std::nullopt;
    return it->second;
}

bool BrowserTab::isBrowser(std::string_view bundleId) const
{
    // The fixed tables answer without touching the handler source; only other identifiers trigger
    // compute.
    if (chromium().count(bundleId) || safari().count(bundleId) || gecko().count(bundleId)) return true;
    return httpsHandlers().count(bundleId) > 0;
}

const std::set<std::string, std::less<>>& BrowserTab::httpsHandlers() const
{
    compute();
    return https_;
}

const std::set<std::string, std::less<>>& BrowserTab::webBrowsers() const
{
    compute();
    return web_;
}

std::optional<std::string> BrowserTab::pickReadable(const std::vector<std::pair<std::optional<std::string>, bool>>& apps)
{
    for (const auto& [bundle, regular] : apps) {
        // Entries with no identifier, or that are not regular, are skipped.
        if (!bundle || !regular) continue;
        if (chromium().count(*bundle) || safari().count(*bundle)) return bundle;
    }
    return std::nullopt;
}

std::optional<std::string> BrowserTab::runningBrowserBundle(const RunningApps& apps)
{
    std::vector<std::pair<std::optional<std::string>, bool>> pairs;
    // Regular means the activation policy equals regular; any other policy, prohibited included,
    // never counts.
    for (const auto& app : apps.all()) pairs.emplace_back(app.bundleId, app.policy == ActivationPolicy::regular);
    return pickReadable(pairs);
}

BrowserTab::Handlers BrowserTab::handlersFrom(const DesktopEntries& entries)
{
    Handlers handlers;
    for (const auto& entry : entries.all()) {
        const auto& types = entry.mimeTypes;
        const auto lists = [&](const char* type) { return std::find(types.begin(), types.end(), type) != types.end(); };
        // Entries are filed under the identifier AppAliases gives for the entry id, so two entries
        // mapping to one identifier merge in the sets.
        const auto id = AppAliases::bundleIdFor(entry.id);
        // Matching is exact string equality against each listed MIME type.
        if (lists("x-scheme-handler/https")) handlers.https.insert(id);
        if (lists("x-scheme-handler/http")) handlers.http.insert(id);
        if (lists("text/html")) handlers.html.insert(id);
    }
    return handlers;
}
