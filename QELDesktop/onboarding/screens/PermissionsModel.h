#pragma once

#include "platform/Clock.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"
#include "records/BrowserGrant.h"

#include <functional>
#include <optional>

class MainQueue;

// The Permissions window's state: the three permissions as last checked.
// While ticking it checks once a second. A check never waits on a browser:
// it starts the browser's read and takes the last answer, so a change shows
// one tick later, as the notifications' does. Main thread; destruction
// stops the tick and the delayed check after a notifications ask.
class PermissionsModel {
public:
    static constexpr Seconds kTick{1.0};
    static constexpr Seconds kNotificationsRecheck{1.2};

    // What the checks and asks reach; each may be left empty.
    struct Checks {
        // Window sensing works here (an X11 session).
        std::function<bool()> axTrusted;
        // Starts a browser read off the main thread.
        std::function<void()> probeBrowser;
        // The last answer of that read.
        std::function<BrowserGrant()> browser;
        std::function<std::optional<BrowserFit>()> fit;
        std::function<void()> refreshNotifications;
        std::function<bool()> notificationsAuthorized;
        std::function<void()> requestNotifications;
        // Switches a way of reading tabs on, with the user's consent.
        std::function<void()> enableBrowserReading;
    };

    PermissionsModel(MainQueue& queue, Checks checks) : queue_(queue), checks_(std::move(checks)) {}
    PermissionsModel(const PermissionsModel&) = delete;
    PermissionsModel& operator=(const PermissionsModel&) = delete;

    // In order: Accessibility, the browser, its fit, the notifications.
    void refresh();
    // Refreshes now and then every second; a second call adds no tick.
    void startTicking();
    void stopTicking() { tick_.cancel(); }
    bool ticking() const { return tick_.pending(); }
    // Only while the browser can be asked; starts the switch, then checks.
    void askBrowser();
    // Asks (here: checks again) and marks the row stuck for good; checks
    // again 1.2 s later.
    void askNotifications();

    bool axTrusted() const { return axTrusted_; }
    const BrowserGrant& browser() const { return browser_; }
    bool notifs() const { return notifs_; }
    bool notifsStuck() const { return notifsStuck_; }
    const std::optional<BrowserFit>& fit() const { return fit_; }
    // The browser in use cannot be read and no readable one runs.
    bool browserLimited() const { return fit_.has_value() && browser_.kind == BrowserGrant::Kind::noBrowser; }
    bool allGranted() const { return axTrusted_ && (browser_.isGranted() || browserLimited()) && notifs_; }

    // After each check that changed something.
    std::function<void()> changed;
    // What "Done" does.
    std::function<void()> onDone;

private:
    MainQueue& queue_;
    Checks checks_;
    bool axTrusted_ = false;
    BrowserGrant browser_;
    bool notifs_ = false;
    bool notifsStuck_ = false;
    std::optional<BrowserFit> fit_;
    TimerHandle tick_;
    TimerHandle recheck_;
    LifetimeToken lifetime_; // last
};
