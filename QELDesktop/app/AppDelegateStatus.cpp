#include "app/AppDelegate.h"

#include "account/TokenGate.h"
#include "app/AppUpdater.h"
#include "app/PanelWindow.h"
#include "app/ZelkorRoot.h"
#include "backend/ServiceReach.h"
#include "app/StatusIcon.h"
#include "app/StatusItemHost.h"
#include "app/SummonHotkey.h"
#include "app/UpdateChecker.h"
#include "flip_timer/FlipTimerPlacement.h"
#include "kit/DisplayOptions.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Log.h"
#include "sensing/CalendarSource.h"
#include "session/SessionClock.h"
#include "session/SessionReader.h"
#include "store/SessionStore.h"
#include "visuals/DMarkImage.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceTrace.h"

// Reads the preferences afresh and fills every field; the only file read
// kept off the fast path is the upload queue, whose count the store caches.
MacStatus AppDelegate::makeStatus()
{
    const WallTime now = seams_.clock.now();
    const auto& session = backendWiring_.gate->session();
    const auto prefs = backendWiring_.store->readPrefs();
    const auto& view = sessionWiring_.sessionReader->view();
    const bool axTrusted = seams_.trust.isTrusted();

    MacStatus status;
    status.signedIn = session.has_value();
    status.email = session ? session->email : std::string();
    status.paused = userPaused();
    status.axTrusted = axTrusted;
    status.guardState = driftMonitor_->guardState();
    status.blockLabel = driftMonitor_->activeBlockLabel();
    status.blockEndsAt = status.blockLabel ? driftMonitor_->sessionEndsAt() : std::nullopt;
    status.stallOffer = driftMonitor_->stallOffer();
    if (view.active) {
        const auto remaining = SessionClock::remainingMs(*view.active, now);
        status.overtime = remaining && *remaining < 0;
    } else {
        status.overtime = driftMonitor_->overtime();
    }
    status.driftsToday = driftsDayKey_ == todayKey() ? driftsToday_ : 0;
    status.driftsThisSession = driftMonitor_->episodesThisSession() + (driftMonitor_->openDrift().has_value() ? 1 : 0);
    status.mutes = driftMonitor_->mutes(now);
    status.correctable = driftMonitor_->correctable();
    status.corrected = driftMonitor_->corrections();
    status.pending = backendWiring_.store->pendingCountCache().value_or(0); // counted by the queue once its file is read
    status.notificationsPreference = prefs.notificationsEnabled;
    status.notificationsAuthorized = commitmentsWiring_.notifier->authorized();
    status.blockingEnabled = prefs.blockEnabled.value_or(true);
    status.trackOnlyInSessions = prefs.trackOnlyInSessions.value_or(false);
    status.workspaceOn = flags_.workspaceLaunch();
    status.readWindowText = flags_.readWindowText();
    status.soundEnabled = prefs.soundEnabled.value_or(true);
    status.hotkeyEnabled = prefs.hotkeyEnabled.value_or(true);
    // The gesture needs the modifier keys of every application: none on Wayland.
    status.hotkeyAvailable = axTrusted && hotkey_ && hotkey_->installed();
    status.summonGesture = prefs.summonGesture ? parseSummonGesture(*prefs.summonGesture).value_or(SummonGesture::control) : SummonGesture::control;
    status.clearUntil = nextCalendarBoundary_;
    status.busyUntil = nextCalendarBusyUntil_;
    status.calendarAuthorized = seams_.calendar.authorization() == CalendarAuthorization::fullAccess;
    status.session = view;
    status.keptWorkspace = status.workspaceOn && !view.active && !workspaceCoordinator_->active() && workspaceCoordinator_->hasKeptForToday();
    status.guidedFirstSession = flags_.guidedFirstSession();
    status.firstSession = session ? sessionWiring_.sessionReader->firstSession() : FirstSession::Read::unknown;
    status.guided = session ? backendWiring_.store->guidedState(session->userId) : FirstSession::Guided{};
    status.serviceProblem = serviceReach_ ? serviceReach_->sentence() : std::string();
    return status;
}

DMark::State AppDelegate::iconState()
{
    return StatusIcon::state({
        .signedIn = signedIn(),
        .axTrusted = seams_.trust.isTrusted(),
        .userPaused = userPaused(),
        .guard = driftMonitor_->guardState(),
        .liveSession = sessionWiring_.sessionReader->view().active.has_value(),
    });
}

std::string AppDelegate::statusAccessibilityLabel(DMark::State state)
{
    return StatusIcon::accessibilityLabel(state, sessionWiring_.sessionReader->view().active, driftMonitor_->overtime(), seams_.clock.now());
}

void AppDelegate::wireStatusItem()
{
    auto& h = statusMenu_.hooks;
    h.snapshot = [weak = weak_from_this()] {
        auto self = weak.lock();
        return self ? self->makeStatus() : MacStatus{};
    };
    h.gesture = weakly([](AppDelegate& self) { return self.backendWiring_.store->summonGesture(); });
    h.shelfShowsTime = weakly([](AppDelegate& self) { return self.flipTimer_.isVisible(); });
    h.placement = weakly([](AppDelegate& self) { return FlipTimerPlacements::current(self.seams_.defaults); });
    // The window has no settings page yet: the menu offers none.
    h.settingsPage = [] { return false; };
    // The ask item and the flip clock's placement join with the coach
    // panel and the flip clock; until then the menu leaves them out.
    if (seams_.statusItem) {
        seams_.statusItem->onMenuOpening = weakly([](AppDelegate& self) { self.seams_.statusItem->setMenu(self.statusMenu_.menu(self.seams_.clock.now())); });
    }
}

// Redraws the tray item from a fresh snapshot: the mark (in its active form
// during a session, as a square tray icon has no room for the countdown),
// the tool tip with the label and the countdown, and the menu, whose clock
// line follows this tick. The tick is re-armed only for a new interval.
void AppDelegate::refreshStatusIcon()
{
    const auto& active = sessionWiring_.sessionReader->view().active;
    std::optional<std::string> live = active ? std::optional<std::string>(active->sessionId) : std::nullopt;
    if (live != statusSessionId_) {
        statusSessionId_ = live;
        Log::line("status", live ? "live session " + *live : "no live session");
    }
    auto* host = seams_.statusItem;
    if (!host) return;

    const WallTime now = seams_.clock.now();
    const auto state = iconState();
    const auto status = makeStatus();
    const auto view = statusMenu_.itemView(state, status, now);
    const bool dark = seams_.display.prefersDark();
    const auto shown = std::tuple(state, dark, view.muted);
    if (shownIcon_ != shown) {
        shownIcon_ = shown;
        host->setIcon(DMark::trayIcon(state, dark, view.muted));
    }
    // One reading of the session, the snapshot's at this moment, for the
    // tool tip, the menu and the window's clock line alike.
    std::string tip = StatusIcon::accessibilityLabel(state, status.session.active, driftMonitor_->overtime(), now);
    if (serviceReach_ && !serviceReach_->toolTip().empty()) tip = serviceReach_->toolTip();
    if (view.remaining) tip = *view.remaining + " \u00b7 " + tip;
    host->setToolTip(tip);
    host->setMenu(statusMenu_.build(status, now));
    if (window_) window_->root().showSessionClock(status.session.active, now);

    const auto interval = StatusIcon::tickInterval(state, active.has_value());
    if (barTickInterval_ == interval) return;
    barTickInterval_ = interval;
    // A member timer: it dies with the delegate, so its work may use `this`.
    barTick_ = seams_.queue.every(interval, [this] { refreshStatusIcon(); });
}

void AppDelegate::refreshSummonReveal()
{
    // Seen once per installation: the flag lives in flags.json, whichever
    // account is signed in.
    bool pending = false;
    if (!backendWiring_.store->readFlags().summonRevealSeen.value_or(false) && seams_.trust.isTrusted()) pending = backendWiring_.store->readPrefs().hotkeyEnabled.value_or(true);
    panelModel_.setSummonRevealPending(pending);
}

void AppDelegate::wireUpdates()
{
    updater_->onChange = weakly([](AppDelegate& self) { self.panelModel_.setUpdatePhase(self.updater_->phase()); });
    panelModel_.installUpdate = weakly([](AppDelegate& self) { self.updater_->install(); });
    panelModel_.openDownloadPage = weakly([](AppDelegate& self) {
        if (self.seams_.openURL) self.seams_.openURL(ZELKOR_DOWNLOAD_PAGE);
    });
    updaterRunning_ = updater_->start();
    if (updaterRunning_) return;
    updateChecker_->onChange = weakly([](AppDelegate& self) {
        const auto& build = self.updateChecker_->available();
        // The program's log, not the workspace trace: a check runs at every start.
        if (build) Log::line("zelkor", "update: latest.json offers " + build->version);
        self.panelModel_.setUpdatePhase(build ? UpdatePhase::fallback(build->version) : UpdatePhase{});
    });
    updateChecker_->check();
}
