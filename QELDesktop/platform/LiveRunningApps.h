#pragma once

#include "platform/AppIdentity.h"
#include "platform/MainQueue.h"
#include "platform/RunningApps.h"
#include "platform/WeakGuard.h"
#include "platform/X11EventThread.h"

#include <memory>

class X11Desktop;

// Running applications and the one in front, on X11. A thread of its own
// listens on a private connection for changes of the active window and of
// its title (no polling) and hands each change to the main queue, where the
// state lives and observers are told. Queries from the main thread use a
// second connection. Destruction stops the thread; changes it posted
// earlier are then dropped.
class LiveRunningApps final : public RunningApps {
public:
    LiveRunningApps(MainQueue& queue, const AppIdentity& identity, std::int32_t ownPid);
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
    AppInstance instanceFor(std::int32_t pid, const WindowClues& clues) const;
    ActivationPolicy policyOf(std::int32_t pid) const;

    MainQueue& queue_;
    const AppIdentity& identity_;
    std::int32_t ownPid_;
    std::unique_ptr<X11Desktop> query_; // main thread only
    std::optional<AppInstance> front_;
    std::uint32_t frontWindow_ = 0;
    std::optional<std::uint32_t> watched_; // listener thread only
    // Armed while no window is active: the window manager leaves none
    // active for a moment during a switch, which is not "nothing in front".
    // A member: it dies with this object, so its work may capture `this`.
    TimerHandle nothingTimer_;
    bool nothingPending_ = false;
    LifetimeToken lifetime_;
    X11EventThread listener_; // last: it stops before anything it touches goes
};
