/*
 * Chooses how each tab operation reaches a browser and then dispatches it. Browsers outside the
 * chromium table, and those with no headless process, go by name; otherwise the call goes to one
 * non-headless, non-prohibited process, or to nothing. read, probe and close each work out the
 * route again on every call, so processes that started or quit between calls are taken into
 * account.
 */
#include "sensing/BrowserRoute.h"

namespace BrowserRoute {

Route decide(const std::vector<Process>& processes, std::optional<std::int32_t> frontmost)
{
    bool anyHeadless = false;
    for (const auto& p : processes) anyHeadless = anyHeadless || p.headless;
    // With no headless process the browser is addressed by name, even when some of its processes
    // are prohibited.
    if (!anyHeadless) return Route::byName();
    std::vector<std::int32_t> candidates;
    for (const auto& p : processes) {
        if (!p.headless && !p.prohibited) candidates.push_back(p.pid);
    }
    // Headless processes exist and every process is headless or prohibited, so nothing may be
    // read.
    if (candidates.empty()) return Route::unreadable();
    // The frontmost process wins only when it is a candidate. For example, candidates {12, 40}
    // with frontmost 40 give pid 40, while frontmost 7 gives 12, the first listed.
    if (frontmost) {
        for (auto pid : candidates) {
            if (pid == *frontmost) return Route::toPid(pid);
        }
    }
    return Route::toPid(candidates.front());
}

Route route(const std::string& bundleId, bool isChromium, const RunningApps& apps, const IsHeadless& isHeadless)
{
    if (!isChromium) return Route::byName();
    std::vector<Process> processes;
    for (const auto& app : apps.instances(bundleId)) {
        // An empty IsHeadless marks no process headless, which makes decide answer byName.
        processes.push_back({app.pid, isHeadless ? isHeadless(app.pid, app.launchDate) : false,
                             app.policy == ActivationPolicy::prohibited});
    }
    std::optional<std::int32_t> frontmost;
    if (auto front = apps.frontmost()) frontmost = front->pid;
    return decide(processes, frontmost);
}

} // namespace BrowserRoute

BrowserRoute::Route ActiveTabReader::route(const std::string& bundleId) const
{
    return BrowserRoute::route(bundleId, BrowserTab::chromium().count(bundleId) > 0, apps_, isHeadless_);
}

std::optional<BrowserTab::Tab> ActiveTabReader::readByPid(std::int32_t pid)
{
    // A non-positive pid is refused before the reader is asked.
    if (pid <= 0) return std::nullopt;
    return reader_.readActiveTab(pid);
}

std::optional<BrowserTab::Tab> ActiveTabReader::readByName(const std::string& bundleId)
{
    // Only the Chromium and Safari families can be asked; every other
    // browser gives nothing.
    if (!BrowserTab::isChromiumOrSafari(bundleId)) return std::nullopt;
    return reader_.activeByName(bundleId);
}

std::optional<BrowserTab::Tab> ActiveTabReader::read(const std::string& bundleId)
{
    const auto r = route(bundleId);
    switch (r.kind) {
    case BrowserRoute::Route::Kind::pid: return readByPid(r.pid);
    case BrowserRoute::Route::Kind::byName: return readByName(bundleId);
    case BrowserRoute::Route::Kind::unreadable: return std::nullopt;
    }
    // Reached only by a Kind value outside the three enumerators.
    return std::nullopt;
}

void ActiveTabReader::probe(const std::string& bundleId, std::function<void(BrowserTabReader::TabProbe, bool unreadableRoute)> done)
{
    const auto r = route(bundleId);
    std::optional<BrowserTabReader::ProbeTarget> target;
    // A target is set only for a positive pid route, or for a name route of a browser in the
    // chromium or safari tables. In every other case the probe goes out with no target and only
    // reports whether a way of reading is switched on.
    if (r.kind == BrowserRoute::Route::Kind::pid && r.pid > 0) target = BrowserTabReader::ProbeTarget{bundleId, r.pid};
    if (r.kind == BrowserRoute::Route::Kind::byName && BrowserTab::isChromiumOrSafari(bundleId)) target = BrowserTabReader::ProbeTarget{bundleId, std::nullopt};
    // The unreadable route travels beside the answer, letting the grant tell headless-only
    // instances from a switched-off browser.
    const bool unreadable = r.kind == BrowserRoute::Route::Kind::unreadable;
    reader_.probeActiveTab(target, [done = std::move(done), unreadable](BrowserTabReader::TabProbe found) { done(std::move(found), unreadable); });
}

bool ActiveTabReader::close(const std::string& bundleId, const std::string& url)
{
    const auto r = route(bundleId);
    switch (r.kind) {
    // The pid check short-circuits, so the reader is never asked to close with a non-positive pid.
    case BrowserRoute::Route::Kind::pid: return r.pid > 0 && reader_.closeActiveTab(r.pid, url);
    case BrowserRoute::Route::Kind::byName:
        if (!BrowserTab::isChromiumOrSafari(bundleId)) return false;
        return reader_.closeActiveTabByName(bundleId, url);
    case BrowserRoute::Route::Kind::unreadable: return false;
    }
    return false;
}

std::optional<ActiveTabReader::OfferedTab> ActiveTabReader::currentBrowserTab()
{
    const auto bundle = BrowserTab::runningBrowserBundle(apps_);
    if (!bundle) return std::nullopt;
    // Read synchronously along the same route; no tab, or a tab without a host, offers nothing.
    const auto tab = read(*bundle);
    if (!tab) return std::nullopt;
    auto host = tab->host();
    if (!host) return std::nullopt; // the title alone is no use to a workspace
    return OfferedTab{std::move(*host), tab->url, *bundle};
}
