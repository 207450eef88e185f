/*
 * Classifies bundle identifiers by looking them up in four public tables that a test can edit:
 * Chromium browsers with their display names, Safari builds, Gecko browsers and other web
 * browsers. A bundle in any table counts as a browser, and here every browser also counts as a web
 * browser.
 */
#pragma once

#include "judgement/BrowserCatalog.h"

#include <map>
#include <set>
#include <string>

// Browser tables for judgement tests: a few browsers of each family and one
// other web browser whose tabs cannot be read.
class FakeBrowserCatalog final : public BrowserCatalog {
public:
    // Keyed by bundle identifier with the display name as the value; the transparent comparator
    // lets string_view lookups skip building a string.
    std::map<std::string, std::string, std::less<>> chromium{
        {"com.google.Chrome", "Google Chrome"},
        {"com.brave.Browser", "Brave Browser"},
    };
    std::set<std::string, std::less<>> safari{"com.apple.Safari", "com.apple.SafariTechnologyPreview"};
    std::set<std::string, std::less<>> gecko{"org.mozilla.firefox"};
    std::set<std::string, std::less<>> otherWebBrowsers{"org.example.quietbrowser"};

    bool isBrowser(std::string_view bundle) const override
    {
        return chromium.contains(bundle) || safari.contains(bundle) || gecko.contains(bundle) || otherWebBrowsers.contains(bundle);
    }
    bool isWebBrowser(std::string_view bundle) const override { return isBrowser(bundle); }
    bool isChromium(std::string_view bundle) const override { return chromium.contains(bundle); }
    bool isSafari(std::string_view bundle) const override { return safari.contains(bundle); }
    // Only Chromium bundles have a name: "com.brave.Browser" gives "Brave Browser", and a Safari
    // bundle gives nothing.
    std::optional<std::string> chromiumName(std::string_view bundle) const override
    {
        const auto found = chromium.find(bundle);
        if (found == chromium.end()) return std::nullopt;
        return found->second;
    }
};
