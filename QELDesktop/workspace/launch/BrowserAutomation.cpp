/*
 * Drives the windows of one Chromium-family browser through BrowserWindows: it opens a workspace
 * window of cleaned addresses, checks and closes that window, minimises the user's other windows
 * and brings them back. Minimising runs in two rounds. minimizeAll asks every window at once and
 * confirms them together with timed reads, then minimizeOne retries each window still shown.
 * Full-screen windows are first set back to normal and that fact is kept in the record, so
 * restoreMinimized can return them to full screen. Every wait goes through the injected pause, and
 * outcomes are written to the trace under the workspace tag.
 */
#include "workspace/launch/BrowserAutomation.h"

#include "platform/AsciiText.h"
#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"
#include "sensing/BrowserTab.h"
#include "workspace/launch/WorkspaceTrace.h"
#include "workspace/model/WorkspaceURL.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

constexpr const char* kTag = "workspace";

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string joined(const std::vector<std::string>& ids)
{
    std::string out;
    for (const auto& id : ids) {
        if (!out.empty()) out += ',';
        out += id;
    }
    return out;
}

bool isShown(BrowserWindows::State state) { return state != BrowserWindows::State::minimized; }

} // namespace

BrowserAutomation::BrowserAutomation(BrowserWindows& windows, const Clock& clock, Pause pause, WorkspaceTrace& trace)
    : windows_(windows), clock_(clock), pause_(std::move(pause)), trace_(trace)
{
}

bool BrowserAutomation::isSupported(std::string_view bundleId) { return BrowserTab::chromium().count(bundleId) > 0; }

// The sign is stripped before parsing, so "-5" passes on its magnitude. "+" alone, "12a" and
// 9223372036854775808 (one above INT64_MAX) all fail.
bool BrowserAutomation::isWindowId(std::string_view id)
{
    if (id.empty()) return false;
    std::string_view digits = id;
    if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty()) return false;
    std::uint64_t value = 0;
    // from_chars into an unsigned type rejects a second sign, and the end check rejects trailing
    // characters.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return false;
    return value <= static_cast<std::uint64_t>(INT64_MAX);
}

std::vector<std::string> BrowserAutomation::hostsOf(const std::vector<std::string>& urls)
{
    std::vector<std::string> hosts;
    for (const auto& url : urls) {
        const auto parts = UrlComponents::parse(url);
        if (!parts || !parts->host || parts->host->empty()) continue;
        const auto scheme = Utf8Text::lowercased(parts->scheme);
        if (scheme != "http" && scheme != "https") continue;
        std::string host(AsciiText::withoutWww(Utf8Text::lowercased(*parts->host)));
        hosts.push_back(std::move(host));
    }
    return hosts;
}

std::optional<OwnedBrowserWindow> BrowserAutomation::openWorkspaceWindow(const std::string& bundleId, const std::vector<std::string>& urls)
{
    if (!isSupported(bundleId)) return std::nullopt;
    std::vector<std::string> cleaned;
    for (const auto& url : urls) {
        if (auto clean = WorkspaceURL::sanitize(url)) cleaned.push_back(std::move(*clean));
    }
    // Sanitising comes before the reachability check, so a list where nothing cleans returns
    // without contacting the browser.
    if (cleaned.empty()) return std::nullopt;
    if (!windows_.reachable(bundleId)) return std::nullopt;

    auto opened = windows_.openWindow(bundleId, cleaned);
    // A window with no real tab, or with an id that is not decimal, is not taken as owned.
    if (!opened || !isWindowId(opened->windowId) || opened->tabs <= 0) return std::nullopt;

    bool left = false;
    // Only the new window is taken out of full screen, and the trace notes whether that happened.
    if (windows_.state(bundleId, opened->windowId) == State::fullscreen) left = leaveFullScreen(bundleId, opened->windowId);
    trace_.log(kTag, "owned window {} tabs={} leftFullScreen={}", opened->windowId, opened->tabs, left ? 1 : 0);

    // The record keeps the browser, the window id, the opening time, the tab count the browser
    // reported and the hosts of the given addresses.
    return OwnedBrowserWindow{bundleId, opened->windowId, clock_.now(), opened->tabs, hostsOf(urls)};
}

bool BrowserAutomation::windowExists(const OwnedBrowserWindow& window)
{
    if (!isSupported(window.browserBundleId) || !isWindowId(window.windowId)) return false;
    // No state means the browser does not know the window.
    if (!windows_.state(window.browserBundleId, window.windowId)) return false;
    const auto tabs = windows_.tabAddresses(window.browserBundleId, window.windowId);
    // Tabs that cannot be read are not proof of an empty window.
    return !tabs || !tabs->empty();
}

std::optional<std::vector<std::string>> BrowserAutomation::ownedWindowURLs(const OwnedBrowserWindow& window)
{
    if (!isSupported(window.browserBundleId) || !isWindowId(window.windowId)) return std::nullopt;
    return windows_.tabAddresses(window.browserBundleId, window.windowId);
}

bool BrowserAutomation::closeOwnedWindow(const OwnedBrowserWindow& window)
{
    // Checking both before and after the close means a window already gone and a window that
    // survives close both give false.
    if (!windowExists(window)) return false;
    if (!windows_.close(window.browserBundleId, window.windowId)) return false;
    return !windowExists(window);
}

std::vector<std::string> BrowserAutomation::minimizedNow(const std::string& bundleId, const std::vector<std::string>& ids)
{
    std::vector<std::string> out;
    for (const auto& id : ids) {
        if (windows_.state(bundleId, id) == State::minimized) out.push_back(id);
    }
    return out;
}

std::vector<std::string> BrowserAutomation::confirmMinimized(const std::string& bundleId, const std::vector<std::string>& ids)
{
    std::vector<std::string> seen;
    Seconds waited{0};
    while (true) {
        // The pause comes before each read, so a window just told to minimise has 0.35 s before it
        // is first checked. An empty id list returns after one pause.
        pause_(kConfirmStep);
        seen = minimizedNow(bundleId, ids);
        if (seen.size() >= ids.size()) return seen;
        waited += kConfirmStep;
        // waited reaches 2.10 s after the sixth read, the first value at or over the 2 s limit.
        if (waited >= kConfirmLimit) return seen;
    }
}

bool BrowserAutomation::leaveFullScreen(const std::string& bundleId, const std::string& id)
{
    if (!windows_.setState(bundleId, id, State::normal)) return false;
    // Returns true once the request is accepted; the window's new state is not read back.
    pause_(kFullScreenSettle);
    return true;
}

std::vector<std::string> BrowserAutomation::shownWindows(const std::string& bundleId, const std::string& except)
{
    std::vector<std::string> out;
    for (auto& id : windows_.windows(bundleId)) {
        // Ids that are not decimal are skipped, so they are never driven or recorded.
        if (id == except || !isWindowId(id)) continue;
        const auto state = windows_.state(bundleId, id);
        if (state && isShown(*state)) out.push_back(std::move(id));
    }
    return out;
}

std::optional<MinimizedBrowserWindow> BrowserAutomation::minimizeOne(const std::string& bundleId, const std::string& id, bool leftBefore, WallTime at)
{
    bool left = false;
    if (windows_.state(bundleId, id) == State::fullscreen) left = leaveFullScreen(bundleId, id);
    // Acceptance by setState is not enough: the window must also read minimised within the confirm
    // loop.
    bool minimized = windows_.setState(bundleId, id, State::minimized) && !confirmMinimized(bundleId, {id}).empty();
    trace_.log(kTag, "window {} wasFullScreen={} minimized={}", id, left ? 1 : 0, minimized ? 1 : 0);
    if (!minimized) return std::nullopt;
    // leftBefore keeps the full-screen flag from an earlier step. A window that putAwayWindows
    // already took out of full screen reads normal here, yet still gets full screen back on
    // restore.
    return MinimizedBrowserWindow{bundleId, id, at, left || leftBefore, std::nullopt, std::nullopt};
}

std::vector<MinimizedBrowserWindow> BrowserAutomation::minimizeAll(const std::string& bundleId, const std::vector<std::string>& ids,
    const std::vector<std::string>& leftFullScreen, const char* what, const std::string& kept)
{
    // Every record from one call shares this time, taken before any window is touched.
    const WallTime at = clock_.now();
    std::vector<std::string> attempted;
    for (const auto& id : ids) {
        // All requests go out before any confirmation read, so the windows share a single confirm
        // wait.
        if (windows_.setState(bundleId, id, State::minimized)) attempted.push_back(id);
    }
    std::vector<MinimizedBrowserWindow> records;
    std::vector<std::string> confirmed;
    if (!attempted.empty()) confirmed = confirmMinimized(bundleId, attempted);
    for (const auto& id : attempted) {
        if (!contains(confirmed, id)) continue;
        records.push_back({bundleId, id, at, contains(leftFullScreen, id), std::nullopt, std::nullopt});
    }

    std::vector<std::string> leftover;
    // The shown list is read again, so windows whose request was refused, or that came up
    // meanwhile, also get one retry. The kept window is left out.
    for (const auto& id : shownWindows(bundleId, kept)) {
        if (!contains(confirmed, id)) leftover.push_back(id);
    }
    for (const auto& id : attempted) {
        // Attempted windows that did not confirm are retried even when they no longer read as
        // shown, such as a window whose state can no longer be read.
        if (!contains(confirmed, id) && !contains(leftover, id)) leftover.push_back(id);
    }
    // Sorting gives the trace and the retries a fixed order by id text.
    std::sort(leftover.begin(), leftover.end());
    trace_.log(kTag, "{} keeping={} attempted={} confirmed={} remaining={}", std::string_view(what), kept, joined(attempted),
        joined(confirmed), joined(leftover));

    for (const auto& id : leftover) {
        // Each retry can block for up to one full-screen settle plus a full confirm wait of 2.1 s.
        if (auto record = minimizeOne(bundleId, id, contains(leftFullScreen, id), at)) records.push_back(std::move(*record));
    }
    return records;
}

std::vector<MinimizedBrowserWindow> BrowserAutomation::minimizeOtherWindows(const std::string& bundleId, const OwnedBrowserWindow& keeping)
{
    // The kept window must belong to the same browser and have a decimal id; otherwise nothing is
    // sent.
    if (!isSupported(bundleId) || keeping.browserBundleId != bundleId || !isWindowId(keeping.windowId)) return {};
    if (!windows_.reachable(bundleId)) return {};

    auto records = minimizeAll(bundleId, shownWindows(bundleId, keeping.windowId), {}, "minimize", keeping.windowId);

    // The kept window ends shown and windowed, whatever happened around it.
    const auto state = windows_.state(bundleId, keeping.windowId);
    // A kept window that reads minimised is set back to normal and given one confirm step; its new
    // state is not checked here.
    if (state == State::minimized && windows_.setState(bundleId, keeping.windowId, State::normal)) pause_(kConfirmStep);
    // The state is read again after the un-minimise, so a window that came back in full screen is
    // also taken out of it.
    if (windows_.state(bundleId, keeping.windowId) == State::fullscreen) leaveFullScreen(bundleId, keeping.windowId);
    return records;
}

std::vector<MinimizedBrowserWindow> BrowserAutomation::putAwayWindows(const std::string& bundleId)
{
    if (!isSupported(bundleId) || !windows_.reachable(bundleId)) return {};

    const auto all = shownWindows(bundleId, {});
    std::vector<std::string> leftFullScreen;
    for (const auto& id : all) {
        // Full-screen windows are set back to normal before any minimising. Only windows whose
        // request was accepted are marked as having left full screen.
        if (windows_.state(bundleId, id) != State::fullscreen) continue;
        if (windows_.setState(bundleId, id, State::normal)) {
            leftFullScreen.push_back(id);
            trace_.log(kTag, "window {} leftFullScreen=1 before the workspace window", id);
        }
    }
    // One settle pause covers all of them rather than one pause per window.
    if (!leftFullScreen.empty()) pause_(kFullScreenSettle);
    return minimizeAll(bundleId, all, leftFullScreen, "put away", {});
}

bool BrowserAutomation::restoreMinimized(const MinimizedBrowserWindow& window)
{
    // Windows found by frame belong to another desktop's records: nothing
    // here can address them.
    if (window.axFrame && window.axFrame->size() == 4) {
        trace_.log(kTag, "restore ax window {}: un-minimize refused", window.windowId);
        return false;
    }
    if (!isSupported(window.browserBundleId) || !isWindowId(window.windowId)) return false;
    const auto& bundleId = window.browserBundleId;
    if (!windows_.setState(bundleId, window.windowId, State::normal)) {
        trace_.log(kTag, "restore window {}: un-minimize refused", window.windowId);
        return false;
    }
    // One confirm step is followed by one read; unlike minimising, there is no retry loop.
    pause_(kConfirmStep);
    if (windows_.state(bundleId, window.windowId) == State::minimized) {
        trace_.log(kTag, "restore window {}: still minimized after {}s", window.windowId, kConfirmStep.count());
        return false;
    }
    if (!window.wasFullScreen) {
        trace_.log(kTag, "restore window {} un-minimized (was not full-screen)", window.windowId);
        return true;
    }
    // A failed re-entry still returns true, because the window is shown again; the trace records
    // whether full screen came back.
    bool entered = windows_.setState(bundleId, window.windowId, State::fullscreen);
    if (entered) pause_(kFullScreenSettle);
    trace_.log(kTag, "restore window {} reenteredFullScreen={}", window.windowId, entered ? 1 : 0);
    return true;
}
