/*
 * Runs the tray status item and the status snapshot that the panel, the coach and the tray all
 * read. The constructor makes the updater, the update checker and, when the seams bring a modifier
 * key stream, the summon hotkey. The wire and install methods then hang guarded hooks on the
 * status menu, the backend's reach, the updater and the panel model. makeStatus gathers one
 * MacStatus from the backend, drift monitor, session reader, sensing and stored preferences.
 * refreshStatusIcon turns that snapshot into the tray's icon, tool tip and menu, and re-arms its
 * own tick. Every hook goes through guard_, so it does nothing once this unit is destroyed.
 */
#include "app/wiring/StatusWiring.h"

#include "account/AccountService.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/AppUpdater.h"
#include "app/PanelWindow.h"
#include "app/wiring/FlipWiring.h"
#include "app/StatusIcon.h"
#include "app/StatusItemHost.h"
#include "app/SummonHotkey.h"
#include "app/UpdateChecker.h"
#include "app/UpdateFramework.h"
#include "app/ZelkorRoot.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/JudgementWiring.h"
#include "app/wiring/PanelWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShellHooks.h"
#include "app/wiring/WorkspaceWiring.h"
#include "backend/ServiceReach.h"
#include "backend/SupabaseClient.h"
#include "commitments/Notifier.h"
#include "drift/DriftMonitor.h"
#include "flip_timer/FlipTimerPlacement.h"
#include "kit/DisplayOptions.h"
#include "panel/PanelModel.h"
#include "platform/AccessibilityTrust.h"
#include "platform/LocalTime.h"
#include "platform/Log.h"
#include "sensing/CalendarSource.h"
#include "session/SessionClock.h"
#include "session/SessionReader.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"
#include "visuals/DMarkImage.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceTrace.h"

// noUpdateFramework is declared before updater, so the fallback object already exists when the
// updater takes it; moving that member below updater would hand the updater an empty pointer.
StatusWiring::StatusWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts)
    : noUpdateFramework(std::make_unique<UnavailableUpdateFramework>()),
      updater(std::make_unique<AppUpdater>(seams.updates ? *seams.updates : *noUpdateFramework, seams.queue, seams.clock, *parts.judgement.trace,
          std::filesystem::temp_directory_path())),
      updateChecker(std::make_unique<UpdateChecker>(seams.http, seams.clock, seams.backend.baseURL,
          UpdateChecker::chooseVersion(std::nullopt, seams.arguments, seams.defaults, ZELKOR_VERSION))),
      hotkey(seams.modifiers ? std::make_unique<SummonHotkey>(*seams.modifiers, seams.queue) : nullptr),
      seams_(seams),
      flags_(flags),
      parts_(parts)
{
    // While the framework is not running, each showing may look for a
    // newer build, at most hourly.
    parts.panel.onShown = guard_([this] {
        // updaterRunning_ stays false until wireUpdates starts the updater; after that, showings
        // never call the checker.
        if (updaterRunning_) return;
        const auto last = updateChecker->lastCheck();
        // With no check yet, or with the last one 3600 seconds (kUpdateCheckAge) or more ago, this
        // showing checks. A showing 59 minutes after a check does nothing.
        if (!last || seams_.clock.now() - *last >= std::chrono::duration_cast<WallTime::duration>(kUpdateCheckAge)) updateChecker->check();
    });
}

StatusWiring::~StatusWiring() = default;

// ---------------------------------------------------------------- Launch

void StatusWiring::wireStatusItem()
{
    // Each hook reads its value when the menu asks, not at launch, so later changes show without
    // rewiring.
    auto& h = statusMenu.hooks;
    h.snapshot = guard_([this] { return makeStatus(); });
    h.gesture = guard_([this] { return parts_.backend.store->summonGesture(); });
    h.shelfShowsTime = guard_([this] { return parts_.flip.shelfShowsTime(); });
    h.placement = guard_([this] { return FlipTimerPlacements::current(seams_.defaults); });
    h.setPlacement = guard_([this](FlipTimerPlacement placement) {
        // The placement is stored first and the icon redrawn next, so the tray follows the new
        // choice at once.
        FlipTimerPlacements::set(placement, seams_.defaults);
        refreshStatusIcon();
    });
    h.summon = guard_([this] { parts_.coach.summon(); });
    if (seams_.statusItem) {
        // The menu is rebuilt at each opening from the current clock, so its time line is fresh
        // when it appears.
        seams_.statusItem->onMenuOpening = guard_([this] { seams_.statusItem->setMenu(statusMenu.menu(seams_.clock.now())); });
    }
}

// What the backend's answers, or their absence, say to the user; a read of
// the live session is the retry while nothing answers.
void StatusWiring::wireServiceReach()
{
    serviceReach = std::make_unique<ServiceReach>(seams_.queue, seams_.backend);
    serviceReach->onChange = guard_([this] {
        // An empty tool tip from the reach means the backend is answering.
        Log::line("zelkor", "backend: " + (serviceReach->toolTip().empty() ? std::string("answering") : serviceReach->toolTip()));
        refreshStatusIcon();
        parts_.panelModel.refresh();
    });
    // While nothing answers, the reach retries by rereading the live session.
    serviceReach->retry = guard_([this] { parts_.sessions.sessionReader->refresh(); });
    // Every answer the client reports, true or false, goes to the reach, which decides when its
    // state changes and so when onChange fires.
    parts_.backend.supa->onAnswered(guard_([this](bool answered) { serviceReach->noteAnswered(answered); }));
    // A refused URL is known from the start, before any call could fail.
    if (serviceReach->state() == ServiceReach::State::refused) {
        Log::line("zelkor", "backend: " + serviceReach->toolTip());
        // After the launch has wired the panel's snapshot.
        seams_.queue.post(guard_([this] { parts_.panelModel.refresh(); }));
    }
}

void StatusWiring::wireUpdates()
{
    auto& panel = parts_.panelModel;
    // The panel mirrors the updater's phase each time it changes.
    updater->onChange = guard_([this] { parts_.panelModel.setUpdatePhase(updater->phase()); });
    panel.installUpdate = guard_([this] { updater->install(); });
    panel.openDownloadPage = guard_([this] {
        if (seams_.openURL) seams_.openURL(ZELKOR_DOWNLOAD_PAGE);
    });
    // start() reports whether the update framework runs. When it does, the checker below is never
    // wired or called, and the onShown check stays off as well.
    updaterRunning_ = updater->start();
    if (updaterRunning_) return;
    updateChecker->onChange = guard_([this] {
        const auto& build = updateChecker->available();
        // The program's log, not the workspace trace: a check runs at every start.
        if (build) Log::line("zelkor", "update: latest.json offers " + build->version);
        // No offered build resets the phase to its default, so an earlier offer disappears.
        parts_.panelModel.setUpdatePhase(build ? UpdatePhase::fallback(build->version) : UpdatePhase{});
    });
    // One check at launch; later ones come only from the panel's showings, at most hourly.
    updateChecker->check();
}

void StatusWiring::wireSnapshots()
{
    parts_.panelModel.snapshot = guard_([this] { return makeStatus(); });
    parts_.coach.snapshot = guard_([this] { return makeStatus(); });
}

void StatusWiring::installSummonGesture()
{
    // The stored values are read even when there is no hotkey, so the getters still report the
    // user's choice.
    hotkeyEnabled_ = parts_.backend.store->hotkeyEnabled();
    hotkeyGesture_ = parts_.backend.store->summonGesture();
    if (!hotkey) return;
    hotkey->onSummon = guard_([this] {
        Log::line("zelkor", "summoned");
        parts_.coach.summon();
    });
    hotkey->enabled = hotkeyEnabled_;
    hotkey->setGesture(hotkeyGesture_);
    // A failed install is only logged. The hotkey then reports not installed, so makeStatus marks
    // the gesture unavailable.
    if (!hotkey->install()) Log::line("zelkor", "summon gesture: no modifier key stream here");
}

// Every slot is filled by now: the status menu calls the same table.
void StatusWiring::takeActions() { statusMenu.actions = parts_.panelModel.actions; }

// ---------------------------------------------------------------- Settings

void StatusWiring::setHotkey(bool on)
{
    // The store is written before the refresh because the snapshot's hotkeyEnabled comes from the
    // stored preferences, not from hotkeyEnabled_.
    parts_.backend.store->setHotkeyEnabled(on);
    hotkeyEnabled_ = on;
    if (hotkey) hotkey->enabled = on;
    parts_.panelModel.refresh();
}

void StatusWiring::setSummonGesture(SummonGesture gesture)
{
    parts_.backend.store->setSummonGesture(gesture);
    hotkeyGesture_ = gesture;
    if (hotkey) hotkey->setGesture(gesture);
    parts_.panelModel.refresh();
}

// ---------------------------------------------------------------- Snapshot

MacStatus StatusWiring::makeStatus()
{
    // A single clock reading serves the overtime test, the day key and the mutes, so all of them
    // agree.
    const WallTime now = seams_.clock.now();
    auto& backend = parts_.backend;
    auto& drift = *parts_.drift.monitor;
    const auto& session = backend.gate->session();
    const auto prefs = backend.store->readPrefs();
    const auto& view = parts_.sessions.sessionReader->view();
    const bool axTrusted = seams_.trust.isTrusted();
    auto& coordinator = *parts_.workspaces.coordinator;

    MacStatus status;
    status.signedIn = session.has_value();
    status.email = session ? session->email : std::string();
    status.paused = parts_.account.account->userPaused();
    status.axTrusted = axTrusted;
    status.guardState = drift.guardState();
    status.blockLabel = drift.activeBlockLabel();
    // A block end is given only while a block label exists.
    status.blockEndsAt = status.blockLabel ? drift.sessionEndsAt() : std::nullopt;
    status.stallOffer = drift.stallOffer();
    if (view.active) {
        // A remaining value of -5000 ms means five seconds past the planned end, which is
        // overtime. An empty answer counts as not overtime.
        const auto remaining = SessionClock::remainingMs(*view.active, now);
        status.overtime = remaining && *remaining < 0;
    } else {
        // Without a live session, the drift monitor's own overtime judgement is used.
        status.overtime = drift.overtime();
    }
    status.driftsToday = parts_.drift.driftsTodayOn(LocalTime::dayKey(now));
    // Closed episodes plus the one still open: three closed and one open gives 4.
    status.driftsThisSession = drift.episodesThisSession() + (drift.openDrift().has_value() ? 1 : 0);
    status.mutes = drift.mutes(now);
    status.correctable = drift.correctable();
    status.corrected = drift.corrections();
    status.pending = backend.store->pendingCountCache().value_or(0); // counted by the queue once its file is read
    status.notificationsPreference = prefs.notificationsEnabled;
    status.notificationsAuthorized = parts_.commitments.notifier->authorized();
    // Unset preferences default to on for blocking, sound and hotkey, and to off for tracking only
    // in sessions.
    status.blockingEnabled = prefs.blockEnabled.value_or(true);
    status.trackOnlyInSessions = prefs.trackOnlyInSessions.value_or(false);
    status.workspaceOn = flags_.workspaceLaunch();
    status.readWindowText = flags_.readWindowText();
    status.soundEnabled = prefs.soundEnabled.value_or(true);
    status.hotkeyEnabled = prefs.hotkeyEnabled.value_or(true);
    // The gesture needs the modifier keys of every application: none on Wayland.
    status.hotkeyAvailable = axTrusted && hotkey && hotkey->installed();
    // An unset or unparsable stored gesture falls back to control.
    status.summonGesture = prefs.summonGesture ? parseSummonGesture(*prefs.summonGesture).value_or(SummonGesture::control) : SummonGesture::control;
    status.clearUntil = parts_.sensing.nextCalendarBoundary();
    status.busyUntil = parts_.sensing.nextCalendarBusyUntil();
    status.calendarAuthorized = seams_.calendar.authorization() == CalendarAuthorization::fullAccess;
    status.session = view;
    // A kept workspace is offered only when the feature is on, no session is live, no workspace is
    // active, and one was kept for today.
    status.keptWorkspace = status.workspaceOn && !view.active && !coordinator.active() && coordinator.hasKeptForToday();
    status.guidedFirstSession = flags_.guidedFirstSession();
    // Without a signed-in session, the first-session reading is unknown and the guided state is
    // empty, because both depend on the user id.
    status.firstSession = session ? parts_.sessions.sessionReader->firstSession() : FirstSession::Read::unknown;
    status.guided = session ? backend.store->guidedState(session->userId) : FirstSession::Guided{};
    // Before wireServiceReach there is no reach, and the problem sentence is empty.
    status.serviceProblem = serviceReach ? serviceReach->sentence() : std::string();
    return status;
}

DMark::State StatusWiring::iconState()
{
    // The icon state uses a few direct reads instead of a full snapshot, which keeps it cheap.
    return StatusIcon::state({
        .signedIn = parts_.backend.signedIn(),
        .axTrusted = seams_.trust.isTrusted(),
        .userPaused = parts_.account.account->userPaused(),
        .guard = parts_.drift.monitor->guardState(),
        .liveSession = parts_.sessions.sessionReader->view().active.has_value(),
    });
}

std::string StatusWiring::accessibilityLabel(DMark::State state)
{
    return StatusIcon::accessibilityLabel(state, parts_.sessions.sessionReader->view().active, parts_.drift.monitor->overtime(), seams_.clock.now());
}

// Redraws the tray item from a fresh snapshot: the mark (in its active form
// during a session, as a square tray icon has no room for the countdown),
// the tool tip with the label and the countdown, and the menu, whose clock
// line follows this tick.
void StatusWiring::refreshStatusIcon()
{
    // Only a change of live session id is logged, so ticks within one session write nothing.
    const auto& active = parts_.sessions.sessionReader->view().active;
    std::optional<std::string> live = active ? std::optional<std::string>(active->sessionId) : std::nullopt;
    if (live != statusSessionId_) {
        statusSessionId_ = live;
        Log::line("status", live ? "live session " + *live : "no live session");
    }
    auto* host = seams_.statusItem;
    // Without a tray host nothing is drawn and no tick is armed. The session log line above still
    // runs.
    if (!host) return;

    const WallTime now = seams_.clock.now();
    const auto state = iconState();
    const auto status = makeStatus();
    const auto view = statusMenu.itemView(state, status, now);
    const bool dark = seams_.display.prefersDark();
    // The icon is replaced only when its state, the dark look or the muted flag changes, because
    // ticks call this often.
    const auto shown = std::tuple(state, dark, view.muted);
    if (shownIcon_ != shown) {
        shownIcon_ = shown;
        host->setIcon(DMark::trayIcon(state, dark, view.muted));
    }
    // One reading of the session, the snapshot's at this moment, for the
    // tool tip, the menu and the window's clock line alike.
    std::string tip = StatusIcon::accessibilityLabel(state, status.session.active, parts_.drift.monitor->overtime(), now);
    // A backend problem's tool tip replaces the spoken label.
    if (serviceReach && !serviceReach->toolTip().empty()) tip = serviceReach->toolTip();
    // When the item view has a remaining text, it comes first, joined by a middle dot.
    if (view.remaining) tip = *view.remaining + " \u00b7 " + tip;
    host->setToolTip(tip);
    host->setMenu(statusMenu.build(status, now));
    // The main window's clock line uses the same snapshot session and moment as the tray.
    if (parts_.panel.window) parts_.panel.window->root().showSessionClock(status.session.active, now);

    // A tick that finds the same interval returns here. The timer calling this method therefore
    // leaves itself in place, and only a changed interval puts a new handle in barTick_.
    const auto interval = StatusIcon::tickInterval(state, active.has_value());
    if (barTickInterval_ == interval) return;
    barTickInterval_ = interval;
    // A member timer: it dies with this unit, so its work may use `this`.
    barTick_ = seams_.queue.every(interval, [this] { refreshStatusIcon(); });
}
