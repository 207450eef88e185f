/*
 * Pure decisions over facts gathered beforehand: the grant is a fixed order of checks, and the fit
 * picks an unreadable browser in use, then names readable ones to suggest in its place.
 */
#include "sensing/BrowserProbes.h"

#include <algorithm>

namespace BrowserProbes {

BrowserGrant grant(const GrantFacts& facts)
{
    if (!facts.browser) return BrowserGrant::of(BrowserGrant::Kind::noBrowser);
    // Any tab read wins over both flags; a tab whose address has no host still grants, under the
    // generic name.
    if (facts.tab) return BrowserGrant::granted(facts.tab->host().value_or(kYourBrowser));
    if (!facts.switchedOn) return BrowserGrant::of(BrowserGrant::Kind::askable);
    // A headless instance has no tab to show, which says nothing of the switch.
    if (facts.unreadableRoute) return BrowserGrant::granted(kYourBrowser);
    return BrowserGrant::of(BrowserGrant::Kind::denied);
}

std::optional<BrowserFit> fit(const FitFacts& facts, const BrowserTab& tables)
{
    // Unreadable means a web browser outside both name-readable tables: an id from gecko()
    // qualifies, since compute adds gecko() to the web browsers, while an id from chromium() never
    // does.
    const auto unreadable = [&](const std::string& id) { return tables.isWebBrowser(id) && !BrowserTab::isChromiumOrSafari(id); };
    std::optional<std::string> subject;
    if (facts.defaultBrowser && unreadable(*facts.defaultBrowser)) subject = facts.defaultBrowser;
    // A readable default browser does not hide an unreadable one that runs.
    for (const auto& [id, regular] : facts.running) {
        // Once the default browser or an earlier running one is chosen the scan stops, so the
        // first match in the desktop's order wins.
        if (subject) break;
        if (id && regular && unreadable(*id)) subject = id;
    }
    if (!subject) return std::nullopt;
    const auto entry = std::find_if(facts.installed.begin(), facts.installed.end(), [&](const CatalogApp& app) { return app.bundleId == *subject; });
    // A subject absent from the installed list, or listed with an empty name, gives no fit at all.
    if (entry == facts.installed.end() || entry->name.empty()) return std::nullopt;
    std::set<std::string> installed;
    for (const auto& app : facts.installed) installed.insert(app.bundleId);
    return BrowserFit{entry->name, suggestions(installed)};
}

std::vector<std::string> suggestions(const std::set<std::string>& installed)
{
    std::vector<std::string> out{"Safari"};
    for (const auto& [id, name] : BrowserTab::suggestable()) {
        // The break keeps only the first installed row of suggestable(), so the result holds one
        // or two names.
        if (installed.count(id)) {
            out.push_back(name);
            break;
        }
    }
    return out;
}

} // namespace BrowserProbes
