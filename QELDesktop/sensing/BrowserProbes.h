#pragma once

#include "records/BrowserGrant.h"
#include "records/CatalogApp.h"
#include "sensing/BrowserTab.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The browser permission as it stands, and the unreadable browser in use,
// decided from facts gathered beforehand. Neither ever asks the user
// anything: only an explicit ask can switch a way of reading on. Pure.
namespace BrowserProbes {

struct GrantFacts {
    // The first running readable browser; none: nothing to ask about.
    std::optional<std::string> browser;
    // A way of reading tabs is switched on: the debugging port, or the
    // accessibility bus.
    bool switchedOn = false;
    // Only headless or prohibited instances of the browser run.
    bool unreadableRoute = false;
    // What the read gave.
    std::optional<BrowserTab::Tab> tab;
};

// No running readable browser: noBrowser. A way switched on: granted, with
// the tab's host or "your browser" (a read that finds nothing readable still
// counts, as the switch is on), unless the read gave nothing from a browser
// that should answer: denied. Nothing switched on: askable.
BrowserGrant grant(const GrantFacts& facts);

struct FitFacts {
    // The desktop's https handler.
    std::optional<std::string> defaultBrowser;
    // The running applications in the desktop's order, as (identifier, regular).
    std::vector<std::pair<std::optional<std::string>, bool>> running;
    // The installed applications with their desktop entries' names.
    std::vector<CatalogApp> installed;
};

// The unreadable default browser, else the first running unreadable one,
// named as its desktop entry; none when every browser in use reads or the
// subject has no entry.
std::optional<BrowserFit> fit(const FitFacts& facts, const BrowserTab& tables);

// "Safari", then the first installed row of `BrowserTab::suggestable`.
std::vector<std::string> suggestions(const std::set<std::string>& installed);

inline constexpr const char* kYourBrowser = "your browser";

} // namespace BrowserProbes
