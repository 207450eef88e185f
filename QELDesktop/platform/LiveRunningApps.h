#pragma once

#include "platform/AppIdentity.h"
#include "platform/MainQueue.h"
#include "platform/RunningApps.h"
#include "platform/WeakGuard.h"
#include "platform/X11Desktop.h"
#include "platform/X11EventThread.h"

#include <map>
#include <memory>
#include <vector>

// Running applications and the one in front, on X11. A watcher on the
// desktop's event thread listens on its connection for changes of the active window, of the
// client list and of every client window's facts (class, type, state, pid,
// title; no polling) and hands each change to the main queue, where the
// state lives and observers are told. Queries answer from those facts, and
// each process is named from /proc once while it has windows, so an
// activation costs the main thread no round trip to the X server. Until the
// listener's first report, queries read over a second connection.
// Destruction removes the watcher; changes it posted earlier are then
// dropped.
class LiveRunningApps final : public RunningApps {
public:
    LiveRunningApps(MainQueue& queue, X11EventThread& events, const AppIdentity& identity, std::int32_t ownPid);
    ~LiveRunningApps() override;

    bool available() const override;
    std::optional<AppInstance> frontmost() const override { return front_; }
    std::vector<AppInstance> all() const override;
    std::optional<AppInstance> app(std::int32_t pid) const override;
    std::optional<std::string> windowTitle(std::int32_t pid) const override;

    struct Change;

public:
    static constexpr Seconds kNothingInFrontSettle{0.5};

private:
    // On the listener thread.
    bool watch(X11Desktop& desktop);
    bool changed(X11Desktop& desktop, const X11EventThread::Events& events);
    void post(Change change);
    // On the main thread.
    void apply(const Change& change);
    void remember(const Change& change);
    struct Named;
    const Named& named(std::int32_t pid, const WindowClues& clues) const;
    AppInstance instanceFor(std::int32_t pid, const WindowClues& clues) const;
    ActivationPolicy policyOf(std::int32_t pid) const;
    // Client windows' facts in client-list order, or topmost first.
    std::vector<X11Desktop::WindowFacts> clientFacts(bool topmostFirst) const;

    MainQueue& queue_;
    const AppIdentity& identity_;
    std::int32_t ownPid_;
    std::unique_ptr<X11Desktop> query_; // main thread only
    std::optional<AppInstance> front_;
    std::uint32_t frontWindow_ = 0;
    // Listener thread only: what it has read and is watching.
    std::map<std::uint32_t, X11Desktop::WindowFacts> known_;
    std::vector<std::uint32_t> knownClients_;
    std::optional<std::uint32_t> active_;
    // Main thread: the listener's latest report.
    bool synced_ = false;
    std::map<std::uint32_t, X11Desktop::WindowFacts> windows_;
    std::vector<std::uint32_t> clients_;
    std::vector<std::uint32_t> stacking_; // bottom to top
    // Names and launch dates by process, while the process has windows.
    struct Named {
        AppIdentity::Identity identity;
        std::optional<WallTime> launchDate;
    };
    mutable std::map<std::int32_t, Named> named_;
    // Armed while no window is active: the window manager leaves none
    // active for a moment during a switch, which is not "nothing in front".
    // A member: it dies with this object, so its work may capture `this`.
    TimerHandle nothingTimer_;
    bool nothingPending_ = false;
    LifetimeToken lifetime_;
    X11EventThread::Watch listening_; // last: it is removed before anything it touches goes
};
