/*
 * Follows the X11 windows of other applications and tells observers which one is in front. The
 * event thread's callbacks keep their own view (known_, knownClients_, active_), reread only what
 * property notifications name and post each difference as a Change; on the main thread apply folds
 * it into a mirror (windows_, clients_, stacking_) and decides whether to report an activation, a
 * window change or nothing in front. Queries read the mirror once a Change has arrived and the
 * query connection before that; a process's identity and launch date are cached per pid until one
 * of its windows goes or its window ids move to another pid.
 */
#include "platform/LiveRunningApps.h"

#include "platform/Log.h"
#include "platform/X11Desktop.h"

#include <algorithm>
#include <map>
#include <set>
#include <xcb/xcb.h>

struct LiveRunningApps::Change {
    bool snapshot = false;                              // the whole state: replaces what was known
    std::vector<X11Desktop::WindowFacts> updated;       // windows that came or changed
    std::vector<std::uint32_t> removed;                 // windows that went
    std::optional<std::vector<std::uint32_t>> clients;  // the client list, when it changed
    std::optional<std::vector<std::uint32_t>> stacking; // bottom to top, when it changed
    bool frontReported = false;                         // the active window changed, or its title
    std::optional<X11Desktop::WindowFacts> front;       // none: no active window
    bool activeChanged = false;                         // else only the title changed
};

LiveRunningApps::LiveRunningApps(MainQueue& queue, X11EventThread& events, const AppIdentity& identity, std::int32_t ownPid)
    : queue_(queue), identity_(identity), ownPid_(ownPid), query_(X11Desktop::connect())
{
    if (!query_) {
        Log::line("sensing", "no X display: other applications' windows cannot be observed");
        return;
    }
    // The front is read once here so it is known before the first Change arrives; this program's
    // own window and an unknown pid are left out.
    if (auto front = query_->foreground()) {
        if (front->pid != ownPid_ && front->pid > 0) {
            front_ = instanceFor(front->pid, front->clues);
            frontWindow_ = front->window;
        }
    }
    listening_ = events.watch([this](X11Desktop& desktop) { return watch(desktop); },
                              [this](X11Desktop& desktop, const X11EventThread::Events& batch) { return changed(desktop, batch); });
}

LiveRunningApps::~LiveRunningApps() = default;

bool LiveRunningApps::available() const { return query_ && query_->hasWindowManager(); }

bool LiveRunningApps::watch(X11Desktop& desktop)
{
    // A new watch starts from nothing and reports a snapshot, which replaces the main thread's
    // mirror.
    known_.clear();
    desktop.watchProperties(desktop.root(), true);
    const auto root = desktop.rootFacts(X11Desktop::activePart | X11Desktop::clientsPart | X11Desktop::stackingPart);
    auto windows = root.clients;
    // An active window that is not a client is still watched and read.
    if (root.active && std::find(windows.begin(), windows.end(), *root.active) == windows.end()) windows.push_back(*root.active);
    // Watched before they are read, so no change falls in between.
    desktop.watchProperties(windows);
    Change change{.snapshot = true, .updated = desktop.facts(windows), .clients = root.clients, .stacking = root.stacking};
    for (const auto& f : change.updated) known_[f.window] = f;
    knownClients_ = root.clients;
    active_ = root.active;
    change.frontReported = change.activeChanged = true;
    if (const auto it = active_ ? known_.find(*active_) : known_.end(); it != known_.end()) change.front = it->second;
    post(std::move(change));
    return true;
}

bool LiveRunningApps::changed(X11Desktop& desktop, const X11EventThread::Events& events)
{
    unsigned parts = 0;
    bool activeTitleChanged = false;
    std::set<std::uint32_t> stale;
    for (const auto* event : events) {
        // Only property changes matter; the mask drops the sent-by-client bit of the type.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == desktop.root()) {
            if (desktop.isActiveWindowAtom(notify->atom)) parts |= X11Desktop::activePart;
            else if (desktop.isClientListAtom(notify->atom)) parts |= X11Desktop::clientsPart;
            else if (desktop.isStackingAtom(notify->atom)) parts |= X11Desktop::stackingPart;
        } else if (known_.count(notify->window) && desktop.isFactAtom(notify->atom)) {
            stale.insert(notify->window);
            if (notify->window == active_ && desktop.isTitleAtom(notify->atom)) activeTitleChanged = true;
        }
    }
    // A batch with nothing relevant posts no Change.
    if (!parts && stale.empty()) return false;

    Change change;
    const auto root = desktop.rootFacts(parts);
    std::vector<std::uint32_t> added;
    if (parts & X11Desktop::clientsPart) {
        const std::set<std::uint32_t> now(root.clients.begin(), root.clients.end());
        for (auto it = known_.begin(); it != known_.end();) {
            // The active window is kept even when it leaves the client list; a window that is gone
            // needs no rereading.
            if (!now.count(it->first) && it->first != active_) {
                change.removed.push_back(it->first);
                stale.erase(it->first);
                it = known_.erase(it);
            } else {
                ++it;
            }
        }
        // A window new to the list is read afresh even when its id is known:
        // the id of a window that went (one that was active without being a
        // client) may have been given to a new one.
        const std::set<std::uint32_t> before(knownClients_.begin(), knownClients_.end());
        for (auto w : root.clients)
            if (!before.count(w)) added.push_back(w);
        knownClients_ = root.clients;
        change.clients = root.clients;
    }
    if (parts & X11Desktop::stackingPart) change.stacking = root.stacking;
    // Every change of the property is reported, as it was read: the same id
    // may name a new window.
    const bool activeChanged = parts & X11Desktop::activePart;
    // Example: clients [a, b] with c active; when a becomes active, c, not being a client, is
    // erased from known_ and reported removed, and a, already known, is not added.
    if (activeChanged && root.active != active_) {
        // A window that was active without being a client is forgotten with it.
        if (active_ && std::find(knownClients_.begin(), knownClients_.end(), *active_) == knownClients_.end() && known_.erase(*active_))
            change.removed.push_back(*active_);
        active_ = root.active;
        // A new active window that is neither known nor already added is watched and read like a
        // new client.
        if (active_ && !known_.count(*active_) && std::find(added.begin(), added.end(), *active_) == added.end()) added.push_back(*active_);
    }
    desktop.watchProperties(added);
    stale.insert(added.begin(), added.end());
    const auto activeKnown = active_ ? known_.find(*active_) : known_.end();
    // The pid is taken before the rereading, so that afterwards it can tell whether the active id
    // now names another process.
    const std::int32_t activePid = activeKnown != known_.end() ? activeKnown->second.pid : 0;
    if (!stale.empty()) {
        change.updated = desktop.facts(std::vector<std::uint32_t>(stale.begin(), stale.end()));
        for (const auto& f : change.updated) known_[f.window] = f;
    }
    // The active window read afresh names another process: its id was given
    // to a new window.
    const bool activeRenamed = active_ && stale.count(*active_) && known_[*active_].pid != activePid;
    if (activeChanged || activeTitleChanged || activeRenamed) {
        change.frontReported = true;
        change.activeChanged = activeChanged || activeRenamed;
        if (const auto it = active_ ? known_.find(*active_) : known_.end(); it != known_.end()) change.front = it->second;
    }
    post(std::move(change));
    return true;
}

void LiveRunningApps::post(Change change)
{
    // Changes built on the event thread reach the mirror only here, through the main queue and
    // lifetime_'s guard.
    queue_.post(lifetime_.guard([this, change = std::move(change)] { apply(change); }));
}

void LiveRunningApps::remember(const Change& change)
{
    // A snapshot replaces the mirror and drops every cached name.
    if (change.snapshot) {
        windows_.clear();
        named_.clear();
    }
    // A process is named afresh once one of its windows goes (it may be
    // ending, and its id be given to another) or names another process.
    for (auto w : change.removed) {
        if (const auto it = windows_.find(w); it != windows_.end()) {
            named_.erase(it->second.pid);
            windows_.erase(it);
        }
    }
    for (const auto& f : change.updated) {
        auto& known = windows_[f.window];
        // A window whose pid changed drops the cached names of both pids.
        if (known.pid != f.pid) {
            named_.erase(known.pid);
            named_.erase(f.pid);
        }
        known = f;
    }
    if (change.clients) clients_ = *change.clients;
    if (change.stacking) stacking_ = *change.stacking;
    // From here on, queries read the mirror instead of the query connection.
    synced_ = true;
}

void LiveRunningApps::apply(const Change& change)
{
    remember(change);
    if (!change.frontReported) return;
    if (!change.front || !change.front->anyWindow) {
        // No active window, or the desktop background: nothing is in front,
        // once that has lasted beyond a window switch.
        if (change.activeChanged && front_ && !nothingPending_) {
            nothingPending_ = true;
            nothingTimer_ = queue_.after(kNothingInFrontSettle, [this] {
                if (!nothingPending_) return;
                nothingPending_ = false;
                front_.reset();
                frontWindow_ = 0;
                notifyActivated(std::nullopt);
            });
        }
        return;
    }
    nothingPending_ = false;
    nothingTimer_.cancel();
    if (change.front->pid <= 0) return; // nothing known in front: keep the last
    const auto& facts = *change.front;
    const bool sameWindow = facts.window == frontWindow_;
    if (facts.pid == ownPid_ && !facts.taskbarWindow) return; // our own panel took the keyboard
    // Another process in front is reported as an activation; the same process reports a window
    // change when the title changed or the active window moved to another of its windows, and
    // nothing when the same window is reported active again.
    const bool sameApp = front_ && front_->pid == facts.pid;
    frontWindow_ = facts.window;
    if (!sameApp) {
        front_ = instanceFor(facts.pid, facts.clues);
        notifyActivated(front_);
        return;
    }
    if (!change.activeChanged || !sameWindow) notifyWindowChanged();
}

const LiveRunningApps::Named& LiveRunningApps::named(std::int32_t pid, const WindowClues& clues) const
{
    auto it = named_.find(pid);
    // Identity and launch date are computed once per pid and cached until remember drops them.
    if (it == named_.end()) it = named_.emplace(pid, Named{identity_.identify(pid, clues), identity_.launchDate(pid)}).first;
    return it->second;
}

AppInstance LiveRunningApps::instanceFor(std::int32_t pid, const WindowClues& clues) const
{
    const auto& n = named(pid, clues);
    return {pid, n.identity.bundleId, n.identity.name, n.launchDate, policyOf(pid)};
}

std::vector<X11Desktop::WindowFacts> LiveRunningApps::clientFacts(bool topmostFirst) const
{
    // Before the first Change is applied, the query connection is read directly.
    if (!synced_) {
        if (!query_) return {};
        auto order = query_->clients(topmostFirst);
        if (topmostFirst) std::reverse(order.begin(), order.end());
        return query_->facts(order);
    }
    std::vector<X11Desktop::WindowFacts> out;
    const auto add = [&](std::uint32_t w) {
        if (const auto it = windows_.find(w); it != windows_.end()) out.push_back(it->second);
    };
    // Topmost first walks the stacking order, kept bottom to top, from its end; otherwise it
    // follows the client list's order. Windows with no facts are skipped.
    if (topmostFirst) std::for_each(stacking_.rbegin(), stacking_.rend(), add);
    else std::for_each(clients_.begin(), clients_.end(), add);
    return out;
}

// Regular when any of the pid's windows is a taskbar window, accessory when it has only other
// windows, prohibited when it has none.
ActivationPolicy LiveRunningApps::policyOf(std::int32_t pid) const
{
    bool any = false;
    for (const auto& f : clientFacts(false)) {
        if (f.pid != pid || !f.anyWindow) continue;
        if (f.taskbarWindow) return ActivationPolicy::regular;
        any = true;
    }
    return any ? ActivationPolicy::accessory : ActivationPolicy::prohibited;
}

std::vector<AppInstance> LiveRunningApps::all() const
{
    std::vector<std::int32_t> order;
    // Example: pid 7 with windows a (no taskbar) then b (taskbar) is listed once, at a's place, as
    // regular with b's clues.
    std::map<std::int32_t, std::pair<WindowClues, ActivationPolicy>> byPid;
    for (const auto& f : clientFacts(false)) {
        // Windows without a pid, or without anyWindow set, are left out.
        if (f.pid <= 0 || !f.anyWindow) continue;
        auto [it, added] = byPid.try_emplace(f.pid, f.clues, ActivationPolicy::accessory);
        if (added) order.push_back(f.pid);
        if (f.taskbarWindow) it->second = {f.clues, ActivationPolicy::regular};
    }
    std::vector<AppInstance> out;
    for (auto pid : order) {
        const auto& [clues, policy] = byPid[pid];
        const auto& n = named(pid, clues);
        out.push_back({pid, n.identity.bundleId, n.identity.name, n.launchDate, policy});
    }
    return out;
}

std::optional<AppInstance> LiveRunningApps::app(std::int32_t pid) const
{
    // Built from the full list, so its policy and name match those of all().
    for (auto& a : all()) {
        if (a.pid == pid) return std::move(a);
    }
    return std::nullopt;
}

std::optional<std::string> LiveRunningApps::windowTitle(std::int32_t pid) const
{
    if (pid <= 0) return std::nullopt;
    // The title of the pid's topmost window that has one.
    for (const auto& f : clientFacts(true)) {
        if (f.pid == pid && f.title) return f.title;
    }
    return std::nullopt;
}
