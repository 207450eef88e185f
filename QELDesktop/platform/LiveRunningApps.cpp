#include "platform/LiveRunningApps.h"

#include "platform/Log.h"
#include "platform/X11Desktop.h"

#include <algorithm>
#include <map>
#include <xcb/xcb.h>

struct LiveRunningApps::Change {
    std::optional<X11Desktop::WindowFacts> front; // none: no active window
    bool activeChanged = false;                   // else only the title changed
};

LiveRunningApps::LiveRunningApps(MainQueue& queue, const AppIdentity& identity, std::int32_t ownPid)
    : queue_(queue), identity_(identity), ownPid_(ownPid), query_(X11Desktop::connect())
{
    if (!query_) {
        Log::line("sensing", "no X display: other applications' windows cannot be observed");
        return;
    }
    if (auto front = query_->foreground()) {
        if (front->pid != ownPid_ && front->pid > 0) {
            front_ = instanceFor(front->pid, front->clues);
            frontWindow_ = front->window;
        }
    }
    listener_.start([this](X11Desktop& desktop) { return watch(desktop); },
                    [this](X11Desktop& desktop, const X11EventThread::Events& events) { return changed(desktop, events); });
}

LiveRunningApps::~LiveRunningApps() = default;

bool LiveRunningApps::available() const { return query_ && query_->hasWindowManager(); }

bool LiveRunningApps::watch(X11Desktop& desktop)
{
    desktop.watchProperties(desktop.root(), true);
    watched_ = desktop.activeWindow();
    if (watched_) desktop.watchProperties(*watched_, true);
    // Catch up with whatever changed before the watch was in place.
    post({desktop.foreground(), true});
    return true;
}

bool LiveRunningApps::changed(X11Desktop& desktop, const X11EventThread::Events& events)
{
    bool activeChanged = false, titleChanged = false;
    for (const auto* event : events) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == desktop.root() && desktop.isActiveWindowAtom(notify->atom)) activeChanged = true;
        else if (watched_ && notify->window == *watched_ && desktop.isTitleAtom(notify->atom)) titleChanged = true;
    }
    if (activeChanged) {
        const auto now = desktop.activeWindow();
        if (now != watched_) {
            if (watched_) desktop.watchProperties(*watched_, false);
            if (now) desktop.watchProperties(*now, true);
            watched_ = now;
        }
        post({desktop.foreground(), true});
    } else if (titleChanged) {
        post({desktop.foreground(), false});
    }
    return activeChanged || titleChanged;
}

void LiveRunningApps::post(Change change)
{
    queue_.post(lifetime_.guard([this, change = std::move(change)] { apply(change); }));
}

void LiveRunningApps::apply(const Change& change)
{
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
    const bool sameApp = front_ && front_->pid == facts.pid;
    frontWindow_ = facts.window;
    if (!sameApp) {
        front_ = instanceFor(facts.pid, facts.clues);
        notifyActivated(front_);
        return;
    }
    if (!change.activeChanged || !sameWindow) notifyWindowChanged();
}

AppInstance LiveRunningApps::instanceFor(std::int32_t pid, const WindowClues& clues) const
{
    const auto identity = identity_.identify(pid, clues);
    return {pid, identity.bundleId, identity.name, identity_.launchDate(pid), policyOf(pid)};
}

ActivationPolicy LiveRunningApps::policyOf(std::int32_t pid) const
{
    if (!query_) return ActivationPolicy::prohibited;
    bool any = false;
    for (const auto& f : query_->facts(query_->clients())) {
        if (f.pid != pid || !f.anyWindow) continue;
        if (f.taskbarWindow) return ActivationPolicy::regular;
        any = true;
    }
    return any ? ActivationPolicy::accessory : ActivationPolicy::prohibited;
}

std::vector<AppInstance> LiveRunningApps::all() const
{
    if (!query_) return {};
    std::vector<std::int32_t> order;
    std::map<std::int32_t, std::pair<WindowClues, ActivationPolicy>> byPid;
    for (const auto& f : query_->facts(query_->clients())) {
        if (f.pid <= 0 || !f.anyWindow) continue;
        auto [it, added] = byPid.try_emplace(f.pid, f.clues, ActivationPolicy::accessory);
        if (added) order.push_back(f.pid);
        if (f.taskbarWindow) it->second = {f.clues, ActivationPolicy::regular};
    }
    std::vector<AppInstance> out;
    for (auto pid : order) {
        const auto& [clues, policy] = byPid[pid];
        const auto identity = identity_.identify(pid, clues);
        out.push_back({pid, identity.bundleId, identity.name, identity_.launchDate(pid), policy});
    }
    return out;
}

std::optional<AppInstance> LiveRunningApps::app(std::int32_t pid) const
{
    for (auto& a : all()) {
        if (a.pid == pid) return std::move(a);
    }
    return std::nullopt;
}

std::optional<std::string> LiveRunningApps::windowTitle(std::int32_t pid) const
{
    if (!query_ || pid <= 0) return std::nullopt;
    auto stacking = query_->clients(true);
    std::reverse(stacking.begin(), stacking.end()); // topmost first
    for (const auto& f : query_->facts(stacking)) {
        if (f.pid == pid && f.title) return f.title;
    }
    return std::nullopt;
}
