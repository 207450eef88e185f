/*
 * Wires the main window to the rest of the program: the panel model's loaders get hooks that read
 * the drift monitor, workspaces, pending uploads and session store, the session reader drives the
 * change hub, and menu and panel actions forward to the other units. Launch calls the wire and
 * fill methods in header order; the window, its dashboard maker, onboarding and menu are built
 * once, on the first present. Each hook is wrapped by guard_, declared last so it is destroyed
 * first. Loader requests made before wireLoaders still answer, empty, on the main queue.
 */
#include "app/wiring/PanelWiring.h"

#include "account/AccountService.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/MainMenu.h"
#include "app/PanelWindow.h"
#include "app/StandInOnboarding.h"
#include "app/StatusItemHost.h"
#include "app/ZelkorRoot.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/OnboardingWiring.h"
#include "app/wiring/PanelViewsWiring.h"
#include "app/wiring/HistoryWiring.h"
#include "app/wiring/InsightsWiring.h"
#include "app/wiring/ShapingViewsWiring.h"
#include "app/wiring/TodayWiring.h"
#include "app/wiring/PutBackWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShellHooks.h"
#include "app/wiring/WorkspaceWiring.h"
#include "backend/Reachability.h"
#include "commitments/CommitmentService.h"
#include "commitments/Notifier.h"
#include "drift/DriftMonitor.h"
#include "history/LedgerData.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "sensing/ActivityUploadQueue.h"
#include "sensing/BrowserTab.h"
#include "session/ControlRoad.h"
#include "session/FinishRoad.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"
#include "store/ZelkorDidLog.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"

#include <QGuiApplication>

// hub is declared before parts_, so it is built from the argument parts; parts_ is not yet set
// while the hub's constructor runs.
PanelWiring::PanelWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts)
    : hub(std::make_unique<SessionChangeHub>(*parts.sessions.sessionReader,
          SessionChangeHub::Parts{*this, parts.panelModel, parts.flipTimer, *parts.drift.monitor, *parts.workspaces.dynamic,
              *parts.sessions.sessionController, *parts.sessions.zelkorDid},
          flags, seams.clock)),
      seams_(seams),
      flags_(flags),
      parts_(parts)
{
}

PanelWiring::~PanelWiring() = default;

// ---------------------------------------------------------------- Session-change hub steps

void PanelWiring::closeTidyUpHintIfSessionEnded() { parts_.onboarding.closeTidyUpHintIfSessionEnded(); }
void PanelWiring::noteGuidedIfNew() { parts_.onboarding.noteGuidedIfNew(); }
void PanelWiring::armDueReminders(bool force) { parts_.commitments.dailyLoop.armDueReminders(force); }
void PanelWiring::pickupsSessionChanged() { parts_.commitments.dailyLoop.pickupsSessionChanged(); }
void PanelWiring::refreshStatusIcon() { parts_.shell.refreshStatusIcon(); }

void PanelWiring::wireSessionReader()
{
    // The hub first brings the panel model in step with the new read; only then is the put-back
    // told that the read arrived.
    parts_.sessions.sessionReader->onUpdate = guard_([this] {
        hub->run();
        parts_.putBack.sessionRead();
    });
    parts_.sessions.finishRoad->hooks.mainWindowKey = guard_([this] {
        // True only while the window exists, the application object exists and is the active one,
        // and the window holds focus; with another program in front it is false.
        return window && qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive && window->isActiveWindow();
    });
}

// ---------------------------------------------------------------- Loaders

// The main window's data: the loaders behind the panel's nine hooks, the
// services its heartbeat asks (login item, notification authorisation,
// reachability) and the close-out's marks on it.
void PanelWiring::wireLoaders()
{
    auto& backend = parts_.backend;
    auto& panel = parts_.panelModel;
    // The loaders are shared and stay null until this runs; driftsIn and loadRecapData check for
    // that.
    loaders = std::make_shared<PanelLoaders>(*backend.calls, *backend.supa, *backend.gate, *parts_.sensing.browsers, seams_.queue, seams_.clock);
    auto& h = loaders->hooks;
    auto& drift = *parts_.drift.monitor;
    h.judgedTimeline = guard_([&drift](const std::string& sessionId) -> std::optional<JudgedTimeline> {
        // Answers only for the session the drift monitor last judged: an empty id or any other id
        // gets nothing, so asking for session b while a is judged returns no timeline.
        if (sessionId.empty() || drift.judgedSessionId() != sessionId) return std::nullopt;
        return drift.judgedTimeline();
    });
    h.betweenTimeline = guard_([&drift](const std::string& sessionId) -> std::optional<NotADestination::Timeline> {
        // Same rule, checked against the between session's id.
        if (sessionId.empty() || drift.betweenSessionId() != sessionId) return std::nullopt;
        return drift.betweenTimeline();
    });
    h.learnedAllow = guard_([this, &drift] {
        // The session's allowances with the always-removed-here entries dropped, combined with the
        // always-here ones; the active workspace's planned subject keys and opened host keys are
        // then combined in as well.
        auto allow = DriftMonitor::effectiveAllowList(DriftMonitor::withoutRemoved(drift.sessionAllow(), drift.alwaysRemovedHere()), drift.alwaysHere());
        std::vector<std::string> workspace;
        // With no active workspace record only the drift allowances remain.
        if (const auto& record = parts_.workspaces.coordinator->active()) {
            for (const auto& subject : record->plannedSubjects) workspace.push_back(subject.key);
            workspace.insert(workspace.end(), record->openedHostKeys.begin(), record->openedHostKeys.end());
        }
        return DriftMonitor::effectiveAllowList(allow, workspace);
    });
    // The same reader the drift monitor uses: no second read of the record.
    h.rejectedSubjects = guard_([&drift] { return drift.workspaceRejections ? drift.workspaceRejections() : std::vector<std::string>{}; });
    h.vouchedSubjects = guard_([this] { return parts_.workspaces.dynamic->sessionAllowances(); });
    // The pending upload rows' events, in row order, copied afresh on each call.
    h.queuedEvents = guard_([this] {
        std::vector<ActivityEvent> events;
        for (const auto& row : parts_.account.pending->rows()) events.push_back(row.event);
        return events;
    });
    // Not guarded: it captures nothing of this unit.
    h.log = [](const std::string& line) { Log::line("panel", line); };
    // Every hook above is in place before fill runs.
    loaders->fill(panel);

    // False without a login item, and then enabled() is never asked.
    panel.loginItemEnabled = guard_([this] { return seams_.loginItem.available() && seams_.loginItem.enabled(); });
    panel.refreshNotificationAuthorization = guard_([this] { parts_.commitments.notifier->refreshAuthorization(); });
    panel.watchReachability(*backend.reachability);

    auto& f = parts_.sessions.finishRoad->hooks;
    f.setRecapOpen = guard_([&panel](bool open) { panel.setRecapOpen(open); });
    f.clearRecapAndWall = guard_([&panel] {
        panel.setRecapOpen(false);
        panel.setWallDismissed(false);
    });
    f.reloadLedger = guard_([&panel] { panel.reloadLedger(); });

    // The commitment service's outcomes, its one repeat at a time and its
    // put-back's question (was this ever worked on?) live in the panel.
    auto& c = parts_.commitments.commitments->hooks;
    // The commitment service reloads the ledger through the very same guarded function as the
    // finish road.
    c.reloadLedger = f.reloadLedger;
    c.notice = guard_([&panel](const std::string& text) { panel.notice(text); });
    c.reloadCommitments = guard_([&panel] { panel.reloadCommitments(); });
    c.repeatingCommitmentId = guard_([&panel] { return panel.repeatingCommitmentId(); });
    c.setRepeatingCommitmentId = guard_([&panel](std::optional<std::string> id) { panel.setRepeatingCommitmentId(std::move(id)); });
    // False while no ledger is loaded.
    c.ledgerHasSession = guard_([&panel](const std::string& commitmentId) {
        return panel.ledger() && LedgerData::hasSession(*panel.ledger(), commitmentId);
    });
}

void PanelWiring::driftsIn(std::optional<WallTime> from, std::optional<WallTime> to, std::function<void(PanelLoaders::DriftSummary)> completion)
{
    // Before wireLoaders there are no loaders: the completion still answers once, with an empty
    // summary, posted to the main queue rather than called inline so it never runs inside the
    // caller.
    if (!loaders) return seams_.queue.post([completion = std::move(completion)] { completion({}); });
    loaders->driftsIn(from, to, std::move(completion));
}

void PanelWiring::loadRecapData(const SessionView::Active& active, const std::vector<std::string>& driftSubjects, double windowStartMs, double windowEndMs,
    std::function<void(PanelLoaders::RecapData)> completion)
{
    // Same fallback here: empty recap data, posted.
    if (!loaders) return seams_.queue.post([completion = std::move(completion)] { completion({}); });
    loaders->loadRecapData(active, driftSubjects, windowStartMs, windowEndMs, std::move(completion));
}

void PanelWiring::applyDisplayPrefs()
{
    auto& panel = parts_.panelModel;
    auto& store = *parts_.backend.store;
    // Copies the stored theme, text size and density into the model; later density changes are
    // written back through persistCommitmentsDense.
    panel.setTheme(store.theme());
    panel.setTextSize(store.textSize());
    panel.setCommitmentsDense(store.commitmentsDense());
    panel.persistCommitmentsDense = guard_([&store](bool dense) { store.setCommitmentsDense(dense); });
}

void PanelWiring::wireReveals()
{
    auto& panel = parts_.panelModel;
    auto& store = *parts_.backend.store;
    // Each dismissal stores the reveal as seen before clearing it from the model, so the stored
    // flag and the model agree.
    panel.dismissRhythmReveal = guard_([&panel, &store] {
        store.setRhythmRevealSeen();
        panel.setRhythmRevealPending(false);
    });
    panel.dismissSessionReveal = guard_([&panel, &store] {
        store.setSessionRevealSeen();
        panel.setSessionRevealPending(false);
    });
    panel.dismissSummonReveal = guard_([&panel, &store] {
        store.setSummonRevealSeen();
        panel.setSummonRevealPending(false);
    });
    // Trust is one of the summon reveal's conditions, so a fresh grant re-checks it; it is also
    // checked once right now.
    panel.axJustGranted = guard_([this] { refreshSummonReveal(); });
    refreshSummonReveal();
}

void PanelWiring::refreshSummonReveal()
{
    // Seen once per installation: the flag lives in flags.json, whichever
    // account is signed in.
    auto& store = *parts_.backend.store;
    bool pending = false;
    // Pending only if the seen flag is unset or false and trust is granted; then it follows the
    // hotkey preference, which counts as on when unset. Unseen, trusted and hotkey unset gives
    // true; untrusted gives false whatever the rest.
    if (!store.readFlags().summonRevealSeen.value_or(false) && seams_.trust.isTrusted()) pending = store.readPrefs().hotkeyEnabled.value_or(true);
    parts_.panelModel.setSummonRevealPending(pending);
}

// ---------------------------------------------------------------- Slots

// The main window's own slots, and those of the account and the session
// control it offers; the settings, the coach and the drift fill theirs.
void PanelWiring::fillActions()
{
    auto& panel = parts_.panelModel;
    auto& backend = parts_.backend;
    auto& a = panel.actions;
    a.enableDetection = guard_([this] { parts_.onboardingFlow.enableDetection(); });
    a.toggleAuth = guard_([this] { parts_.account.account->toggleAuth(); });
    a.openWindow = guard_([this] { parts_.shell.showWindow(); });
    a.openSettings = guard_([this](std::optional<SettingsTab> tab) { showSettings(tab); });
    // Signed out, nothing is stored, but the panel still refreshes.
    a.dismissPhoneInvite = guard_([&backend, &panel] {
        if (auto userId = backend.gate->userId()) backend.store->dismissPhoneInvite(*userId);
        panel.refresh();
    });
    // Controls from the window are authored with the user as actor.
    a.sessionControl = guard_([this](SessionControl control) { parts_.sessions.controlRoad->authorControl(control, true, ZelkorDid::Actor::user); });
    a.setNotifications = guard_([this](bool on) { parts_.commitments.dailyLoop.reminders->setNotifications(on); });
    // False while signed out; otherwise whatever the store's claim returns for this user.
    a.claimHint = guard_([&backend](FirstSession::Hint hint) {
        const auto userId = backend.gate->userId();
        return userId && backend.store->claimHint(*userId, hint);
    });
}

// ---------------------------------------------------------------- Window

void PanelWiring::present(const std::string& activationToken)
{
    // This block runs only on the first present: settingsPane, startSheetMaker and settingsCards
    // are copied into the maker here, so values set later are not seen.
    if (!window) {
        window = std::make_unique<PanelWindow>(parts_.panelModel, seams_.defaults, seams_.clock);
        window->onVisibilityChange = guard_([this](bool visible) { windowVisibilityChanged(visible); });
        // These parts structs are copied into the pane lambda below, which then owns them.
        const TodayWiring::Parts today{parts_.panelModel, seams_.defaults, seams_.clock, seams_.queue, SensingWiring::localZone,
            parts_.commitments.locale, flags_};
        const HistoryWiring::Parts history{parts_.panelModel, parts_.commitments.locale, flags_};
        const InsightsWiring::Parts insights{parts_.panelModel, seams_.queue, seams_.clock};
        const ShapingViewsWiring::Parts shapingViews{parts_.panelModel, seams_.clock, flags_};
        window->root().setDashboardMaker(PanelViewsWiring::dashboardMaker(parts_.panelModel, seams_.defaults, seams_.queue, seams_.clock,
            parts_.kit.textScale, parts_.kit.appearance,
            [today, history, insights, shapingViews, settingsPane = settingsPane](auto others) {
                // Each maker wraps the previous result: the settings pane first, then insights,
                // shaping views and history, with today's maker applied last, around all of them.
                if (settingsPane) others = settingsPane(std::move(others));
                others = InsightsWiring::paneMaker(std::move(others), insights);
                others = ShapingViewsWiring::paneMaker(std::move(others), shapingViews);
                return TodayWiring::paneMaker(HistoryWiring::paneMaker(std::move(others), history), today);
            },
            startSheetMaker, settingsCards, [&shell = parts_.shell](const std::string& cue) { shell.playCue(cue); }));
        window->root().setOnboarding({seams_.queue, parts_.kit.textScale, parts_.kit.appearance, parts_.onboardingFlow.browserGrant,
            parts_.onboardingFlow.flowLinks(seams_.openURL)});
        installMainMenu();
    }
    // Shows on every call, whether just made or not; onShown, if set, runs after.
    window->showWindow(activationToken);
    if (onShown) onShown();
}

void PanelWiring::windowVisibilityChanged(bool visible)
{
    auto& panel = parts_.panelModel;
    // Counted first, so the heartbeat's first refresh still sees the old visibility.
    panel.setActive(visible);
    panel.setWindowVisible(visible);
    if (visible) Log::line("zelkor", "main window shown");
    // A shown window, or a hide after the notice was already given, stops here.
    if (visible || toldNoTray_) return;
    // A working tray item is sign enough that the program still runs.
    if (seams_.statusItem && seams_.statusItem->available()) return;
    // Without a tray nothing shows that the program still runs: say so once.
    toldNoTray_ = true;
    // toldNoTray_ is never reset, so this notice is posted at most once per lifetime of this unit.
    parts_.commitments.notifier->post("zelkor.noTray", "Zelkor keeps running",
        "Tracking goes on without the window. Start Zelkor again to bring the window back.");
}

void PanelWiring::installMainMenu()
{
    MainMenu::Actions a;
    a.openWindow = guard_([this] { parts_.shell.showWindow(); });
    // A section loads its data (the record, the insights) when chosen; the
    // settings, help and search have no page in the window yet: their items
    // stay greyed out until they do.
    a.showSection = guard_([this](PanelModel::Section section) {
        // The section is set before showing, so the window opens on it.
        parts_.panelModel.setSection(section);
        parts_.shell.showWindow();
    });
    a.newCommitment = guard_([this] {
        // Does nothing while no window exists.
        if (window) window->root().newCommitment();
    });
    a.refresh = guard_([this] {
        // The session is re-read before the panel model refreshes.
        parts_.sessions.sessionReader->refresh();
        // The history and insights loaders join with their panes.
        parts_.panelModel.refresh();
    });
    // The day-dump flag is read once, when the menu is installed; quitting does nothing without a
    // terminate seam.
    window->installMenu(a, flags_.dayDump(), guard_([this] {
        if (seams_.terminate) seams_.terminate();
    }));
}

void PanelWiring::showSettings(std::optional<SettingsTab> tab)
{
    // The tab is set before the section; with no tab the settings section keeps its current tab.
    if (tab) parts_.panelModel.setSettingsTab(*tab);
    parts_.panelModel.setSection(PanelModel::Section::settings);
    parts_.shell.showWindow();
}
