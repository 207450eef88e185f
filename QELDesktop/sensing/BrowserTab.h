#pragma once

#include "judgement/BrowserCatalog.h"
#include "judgement/PageTab.h"
#include "platform/DesktopEntries.h"
#include "platform/RunningApps.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Which applications are web browsers, and the active tab of one. The
// tables are fixed; the applications that open web addresses are asked of
// the desktop once, on first need. Safe to use from any thread; relevance
// judgement reads it as its BrowserCatalog.
class BrowserTab final : public BrowserCatalog {
public:
    // The active tab of a browser, in the one form the program passes tabs
    // in. A read never gives a tab whose address and title are both empty.
    using Tab = PageTab;

    // The applications the desktop offers for each kind of web content.
    struct Handlers {
        std::set<std::string> https;
        std::set<std::string> http;
        std::set<std::string> html;
    };
    using HandlerSource = std::function<Handlers()>;

    explicit BrowserTab(HandlerSource handlers) : source_(std::move(handlers)) {}

    // Browsers that speak the Chromium dialect, by identifier, with the
    // application name the dialect addresses.
    static const std::map<std::string, std::string, std::less<>>& chromium();
    // Gecko-family browsers: browsers whose tabs are never read or closed.
    static const std::set<std::string, std::less<>>& gecko();
    static const std::set<std::string, std::less<>>& safari();
    // Readable browsers worth suggesting in place of an unreadable one, as
    // (identifier, display name), most preferred first.
    static const std::vector<std::pair<std::string, std::string>>& suggestable();
    // The two families whose tabs can be asked for by the browser's name.
    static bool isChromiumOrSafari(std::string_view bundleId) { return chromium().count(bundleId) > 0 || safari().count(bundleId) > 0; }

    // BrowserCatalog
    bool isBrowser(std::string_view bundleId) const override;
    bool isWebBrowser(std::string_view bundleId) const override { return webBrowsers().count(bundleId) > 0; }
    bool isChromium(std::string_view bundleId) const override { return chromium().count(bundleId) > 0; }
    bool isSafari(std::string_view bundleId) const override { return safari().count(bundleId) > 0; }
    std::optional<std::string> chromiumName(std::string_view bundleId) const override;

    // Every application that opens https addresses.
    const std::set<std::string, std::less<>>& httpsHandlers() const;
    // The applications that open https, http and HTML alike, with the
    // three tables.
    const std::set<std::string, std::less<>>& webBrowsers() const;

    // The first entry (identifier, regular) with an identifier that is
    // regular and of the Chromium or Safari tables.
    static std::optional<std::string> pickReadable(const std::vector<std::pair<std::optional<std::string>, bool>>& apps);
    static std::optional<std::string> runningBrowserBundle(const RunningApps& apps);

    // What the desktop entries say: each entry's catalogue identifier under
    // the MIME types it lists.
    static Handlers handlersFrom(const DesktopEntries& entries);

private:
    void compute() const;

    HandlerSource source_;
    mutable std::once_flag once_;
    mutable std::set<std::string, std::less<>> https_;
    mutable std::set<std::string, std::less<>> web_;
};
