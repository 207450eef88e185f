#pragma once

#include <optional>
#include <string>
#include <string_view>

// What relevance judgement needs to know about web browsers. The activity
// sensing subsystem answers it from its browser tables (Chromium, Safari and
// Gecko families, the system's https handlers, the scripting names); tests
// use FakeBrowserCatalog. Answers never change while the program runs.
class BrowserCatalog {
public:
    virtual ~BrowserCatalog() = default;

    // Any known web browser: a Chromium, Safari or Gecko family member, or
    // an application the system lists as a handler of https addresses.
    virtual bool isBrowser(std::string_view bundle) const = 0;

    // The applications offered for https, http and HTML content together
    // with the three families.
    virtual bool isWebBrowser(std::string_view bundle) const = 0;

    virtual bool isChromium(std::string_view bundle) const = 0;
    virtual bool isSafari(std::string_view bundle) const = 0;

    // The application name a Chromium-family browser is scripted by.
    virtual std::optional<std::string> chromiumName(std::string_view bundle) const = 0;
};
