/*
 * Fills the main window's switch slots, the first run's table and the settings table with
 * callbacks that reach the account, the store, the shell and the other units, and builds the
 * settings section and its two dashboard cards. Most slots are wrapped in guard_ or check a weak
 * handle taken from guard_.alive(); the settings table instead checks a weak handle to the account
 * settings. Each switch handler writes its value to the session store or the user defaults, pushes
 * it into the running service where there is one, then refreshes the panel model. A calendar
 * request runs as a chain: the sources dialog, then the platform's access request, then a post to
 * the main queue that refreshes the calendar edge and answers the caller.
 */
#include "app/wiring/SettingsWiring.h"

#include "account/AccountService.h"
#include "account/AccountSettings.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "app/AppSeams.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/OnboardingWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/PanelWiring.h"
#include "app/wiring/ShellHooks.h"
#include "commitments/Witness.h"
#include "flip_timer/FlipTimerPlacement.h"
#include "platform/RunningApps.h"
#include "settings/ConfirmSheet.h"
#include "settings/views/CalendarSourcesDialog.h"
#include "settings/views/HelpCard.h"
#include "settings/views/ProfileCard.h"
#include "settings/views/SettingsSection.h"
#include "panel/DashboardHosted.h"
#include "app/Links.h"
#include "app/MainMenu.h"
#include "store/FeatureFlags.h"
#include "app/wiring/StatusWiring.h"
#include "coach_panel/Sfx.h"
#include "drift/DriftMonitor.h"
#include "panel/PanelModel.h"
#include "platform/AlertPresenter.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "sensing/CalendarSource.h"
#include "sensing/WindowTitlesPrompt.h"
#include "store/SessionStore.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QSysInfo>
#include <QUrl>
#include <QGuiApplication>
#include <algorithm>
#include <iterator>

// Parts holds only references, so the copy kept here points at the same units; nothing is wired
// until the fill methods run.
SettingsWiring::SettingsWiring(AppSeams& seams, Parts parts) : seams_(seams), parts_(parts) {}

// ---------------------------------------------------------------- Handlers

void SettingsWiring::setBlocking(bool on)
{
    // The value is stored first and then set on the drift monitor's enforcement flag, so the
    // running monitor takes it at once; the refresh redraws the switch.
    parts_.backend.store->setBlockEnabled(on);
    parts_.drift.monitor->enforcementEnabled = on;
    parts_.panelModel.refresh();
}

void SettingsWiring::setTrackScope(bool on)
{
    // The store write comes before the shell's hook, so the new scope is already stored when the
    // shell applies it.
    parts_.backend.store->setTrackOnlyInSessions(on);
    parts_.shell.applyTrackingScope();
    parts_.panelModel.refresh();
}

void SettingsWiring::setWorkspace(bool on)
{
    // Only the user defaults key changes here; this handler updates no running service.
    seams_.defaults.set("ZelkorWorkspaceLaunch", on);
    parts_.panelModel.refresh();
}

void SettingsWiring::setReadWindowText(bool on)
{
    // Like the workspace switch, only the user defaults key changes.
    seams_.defaults.set("ZelkorReadWindowText", on);
    parts_.panelModel.refresh();
}

void SettingsWiring::setSound(bool on)
{
    // Stored in the session store and set on the live sound effects, so cues stop or resume
    // without a restart.
    parts_.backend.store->setSoundEnabled(on);
    parts_.sounds.enabled = on;
    parts_.panelModel.refresh();
}

// ---------------------------------------------------------------- Slots

void SettingsWiring::fillPanelActions()
{
    // These slots go through the same handlers the settings use, so a switch flipped from the main
    // window is stored and applied the same way.
    auto& a = parts_.panelModel.actions;
    // The refresh follows the shell's toggle so the window shows the new paused state.
    a.togglePause = guard_([this] {
        parts_.shell.togglePause();
        parts_.panelModel.refresh();
    });
    a.quit = guard_([this] {
        // terminate may be left empty by the seams; then quit does nothing.
        if (seams_.terminate) seams_.terminate();
    });
    a.setBlocking = guard_([this](bool on) { setBlocking(on); });
    a.setTrackScope = guard_([this](bool on) { setTrackScope(on); });
    a.setWorkspace = guard_([this](bool on) { setWorkspace(on); });
    a.setReadWindowText = guard_([this](bool on) { setReadWindowText(on); });
    a.setSound = guard_([this](bool on) { setSound(on); });
    a.setHotkey = guard_([this](bool on) { parts_.status.setHotkey(on); });
    a.setSummonGesture = guard_([this](SummonGesture gesture) { parts_.status.setSummonGesture(gesture); });
    a.summonCoach = guard_([this] { parts_.coach.summon(); });
    // trySummon copies the callable already set on summonCoach, so both run the same guarded
    // summon; copying it before that assignment would copy an empty function.
    a.trySummon = a.summonCoach;
}

void SettingsWiring::fillOnboardingActions()
{
    // These lambdas capture the account, the store and the gate by reference instead of this, so
    // those objects must stay alive for as long as the slots can be called.
    auto& account = *parts_.account.account;
    auto& store = *parts_.backend.store;
    auto& gate = *parts_.backend.gate;
    auto& a = parts_.panelModel.onboarding;
    // Each account call gets the caller's completion unchanged, so errors are reported by the
    // account service and not here.
    a.requestCode = guard_([&account](const std::string& email, OnboardingActions::ErrorCompletion completion) {
        account.requestCode(email, std::move(completion));
    });
    a.verifyCode = guard_([&account](const std::string& email, const std::string& code, OnboardingActions::ErrorCompletion completion) {
        account.verifyCode(email, code, std::move(completion));
    });
    a.redeemPairing = guard_([&account](const std::string& code, OnboardingActions::ErrorCompletion completion) {
        account.redeemPairing(code, std::move(completion));
    });
    a.signInWithApple = guard_([&account](const std::string& token, const std::optional<std::string>& name, OnboardingActions::ErrorCompletion completion) {
        account.signInWithApple(token, name, std::move(completion));
    });
    a.resolveAccount = guard_([&account](std::function<void(std::optional<std::string>)> completion) { account.resolveAccount(std::move(completion)); });
    a.completeOnboarding = guard_([this] { completeOnboarding(); });
    // Without a signed-in user nothing is written; with one, the setup record is marked finished
    // and the first run as no longer in progress.
    a.firstRunSettled = guard_([&gate, &store] {
        if (auto userId = gate.userId()) {
            store.setOnboardingFinished(*userId, true);
            // Settled, the next launch opens on the dashboard.
            store.setFirstRunInProgress(*userId, false);
        }
    });
    a.beatEntered = guard_([this](const std::string& beat) { parts_.onboarding.beatEntered(beat); });
    a.finished = guard_([this] { parts_.onboarding.finished(); });
    a.setDisplayName = guard_([&account](const std::string& name) { account.setDisplayName(name); });
    // The three strings go to the store unchecked, in the order slipped, breaks, kind.
    a.saveDiagnostics = guard_([&store](const std::string& slipped, const std::string& breaks, const std::string& kind) {
        store.writeOnboardRecord(slipped, breaks, kind);
    });
    // The first run passes true so the panel is refreshed after the answer; the settings table
    // passes false for the same request.
    a.requestCalendar = guard_([this](std::function<void(bool)> completion) { requestCalendar(true, std::move(completion)); });
    a.requestAccessibility = guard_([this] { enableWindowTitles(); });
}

void SettingsWiring::fillSettingsActions()
{
    auto& a = parts_.panelModel.settings;
    // The slots hold the account settings weakly, so a slot called after they are gone does
    // nothing.
    const std::weak_ptr<AccountSettings> settings = parts_.account.accountSettings;
    // Each settings slot runs on the account settings while they exist.
    auto on = [settings](auto body) {
        return [settings, body](auto&&... args) {
            if (auto s = settings.lock()) body(*s, std::forward<decltype(args)>(args)...);
        };
    };
    a.loadAccount = on([](AccountSettings& s, auto completion) { s.loadAccount(std::move(completion)); });
    a.saveDisplayName = on([](AccountSettings& s, const std::string& name, auto completion) { s.saveDisplayName(name, std::move(completion)); });
    a.loadWorkAbout = on([](AccountSettings& s, auto completion) { s.loadWorkAbout(std::move(completion)); });
    a.saveWorkAbout = on([](AccountSettings& s, const std::string& text, auto completion) { s.saveWorkAbout(text, std::move(completion)); });
    a.loadAvatar = on([](AccountSettings& s, auto completion) { s.loadAvatar(std::move(completion)); });
    a.saveAvatar = on([](AccountSettings& s, const std::string& image, auto completion) { s.saveAvatar(image, std::move(completion)); });
    a.loadPrefs = on([](AccountSettings& s, auto completion) { s.loadPrefs(std::move(completion)); });
    a.setPrefs = on([](AccountSettings& s, const AccountPrefs& prefs, auto completion) { s.setPrefs(prefs, std::move(completion)); });
    // Theme and text size go to the kit unit through guard_, not through the account settings.
    a.setTheme = guard_([this](ThemePref theme) { parts_.kit.setTheme(theme); });
    a.setTextSize = guard_([this](TextSizePref size) { parts_.kit.setTextSize(size); });
    a.makePairingCode = on([](AccountSettings& s, auto completion) { s.makePairingCode(std::move(completion)); });
    a.pairingConsumed = on([](AccountSettings& s, const std::string& id, auto completion) { s.pairingConsumed(id, std::move(completion)); });
    a.loadPresence = on([](AccountSettings& s, auto completion) { s.loadPresence(std::move(completion)); });
    a.loadMemory = on([](AccountSettings& s, auto completion) { s.loadMemory(std::move(completion)); });
    a.forgetMemory = on([](AccountSettings& s, const std::string& id, auto completion) { s.forgetMemory(id, std::move(completion)); });
    a.clearMemory = on([](AccountSettings& s, auto completion) { s.clearMemory(std::move(completion)); });
    a.deleteChat = on([](AccountSettings& s, auto completion) { s.deleteChat(std::move(completion)); });
    // Only full access counts as authorized; every other authorization state reads as false.
    a.calendarAuthorized = guard_([this] { return seams_.calendar.authorization() == CalendarAuthorization::fullAccess; });
    a.requestCalendar = guard_([this](std::function<void(bool)> completion) { requestCalendar(false, std::move(completion)); });
    a.restartFirstRun = guard_([this] { parts_.onboarding.restartFirstRun(); });
    a.deleteAccount = on([](AccountSettings& s, auto completion) { s.deleteAccount(std::move(completion)); });

    // The panel unit hands in its current pane maker and gets back a wrapper: the settings section
    // is built here while this unit lives, and every other section, or any section once the unit
    // is gone, goes to the wrapped maker, giving null when there is none.
    parts_.panel.settingsPane = [this, alive = guard_.alive()](TodayWiring::PaneMaker others) -> TodayWiring::PaneMaker {
        return [this, alive, others = std::move(others)](PanelModel::Section section, ShapeConversationModel& shape, DayDumpModel& dump,
               ComposerProposalsState& composer) -> QWidget* {
            if (section != PanelModel::Section::settings || alive.expired()) return others ? others(section, shape, dump, composer) : nullptr;
            // Each call builds a fresh section with its own set of pane hooks.
            return new SettingsSection(parts_.panelModel, paneHooks());
        };
    };
    // If this unit is already gone when the cards are filled, the hosted card makers are left as
    // they were.
    parts_.panel.settingsCards = [this, alive = guard_.alive()](DashboardHosted& hosted) {
        if (alive.expired()) return;
        // The card maker checks the weak handle again at each call, since it can be called long
        // after it was filled.
        hosted.profileCard = [this, alive](std::function<void()> dismiss) -> QWidget* {
            if (alive.expired()) return nullptr;
            // Every profile card shares the one avatar picker held by this unit.
            return new ProfileCard(parts_.panelModel, paneHooks(), avatarPicker_, std::move(dismiss));
        };
        hosted.helpCard = [this, alive](std::function<void()> dismiss) -> QWidget* {
            if (alive.expired()) return nullptr;
            HelpCard::Deps deps;
            deps.version = PanelModel::appVersion();
            // The day dump flag defaults to on, and the help card's shortcut list depends on it.
            const bool dayDump = FeatureFlags::flag(seams_.defaults, "ZelkorDayDump", true);
            for (const auto& entry : MainMenu::shortcuts(dayDump)) deps.shortcuts.push_back({entry.title, entry.keys});
            // The feedback link is built only when asked for, from the version given and the
            // system's product name.
            deps.feedbackLink = [](const std::string& version) {
                return Links::feedbackMailto(version, QSysInfo::prettyProductName().toStdString());
            };
            deps.openUrl = [](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
            deps.supportAddress = Links::kSupportAddress;
            deps.dismiss = std::move(dismiss);
            // Built with no parent; the card is handed to the caller with the dismiss callback it
            // was given.
            return new HelpCard(std::move(deps), nullptr);
        };
    };
}

SettingsPaneHooks SettingsWiring::paneHooks()
{
    // The hooks that use only the seams capture references to seams_ members; the ones that reach
    // parts_ or gestures_ go through guard_.
    SettingsPaneHooks hooks;
    const UserDefaults& defaults = seams_.defaults;
    // Read at each call with a default of off, so a changed flag shows the next time the pane
    // asks.
    hooks.witnessOn = [&defaults] { return FeatureFlags::flag(defaults, "ZelkorWitness", false); };
    RunningApps& apps = seams_.apps;
    // Running apps that report no name are left out of the list.
    hooks.runningAppNames = [&apps] {
        std::vector<std::string> names;
        for (const auto& app : apps.all())
            if (app.name) names.push_back(*app.name);
        return names;
    };
    // The invite is shared with no recipient, only the token.
    hooks.shareWitnessLink = guard_([this](const std::string& token) { parts_.commitments.witnessInvites->share(std::nullopt, token); });
    hooks.loginItemAvailable = [this] { return seams_.loginItem.available(); };
    hooks.setLoginItem = [this](bool on) { return seams_.loginItem.setEnabled(on); };
    hooks.gestureClaimants = guard_([this](SummonGesture gesture) { return gestures_.installedClaimants(gesture); });
    UserDefaults& userDefaults = seams_.defaults;
    // The array's order is the index the pane sees: notch 0, menu bar 1, off 2. It is static so
    // the lambdas can use it without a capture.
    static constexpr FlipTimerPlacement kPlacements[] = {FlipTimerPlacement::notch, FlipTimerPlacement::menuBar, FlipTimerPlacement::off};
    hooks.placement = [&userDefaults] {
        const auto now = FlipTimerPlacements::current(userDefaults);
        // A current placement missing from the array makes find return the end, and the index
        // comes out as 3.
        return static_cast<int>(std::find(std::begin(kPlacements), std::end(kPlacements), now) - std::begin(kPlacements));
    };
    hooks.setPlacement = [&userDefaults](int index) {
        // Indexes outside 0 to 2 are ignored, so a stray 3 from the getter never writes anything.
        if (index >= 0 && index < 3) FlipTimerPlacements::set(kPlacements[index], userDefaults);
    };
    AlertPresenter& alerts = seams_.alerts;
    hooks.confirm = [&alerts](const std::string& title, const std::string& message, const std::string& confirm, bool destructive,
                        std::function<void(bool)> answer) { confirmSheet(alerts, title, message, confirm, destructive, std::move(answer)); };
    hooks.playCue = [&shell = parts_.shell](const std::string& cue) { shell.playCue(cue); }; // the shell outlives every unit
    hooks.phoneAppAddress = ZELKOR_PHONE_APP_URL;
    // Without a clipboard manager the text goes when the program quits.
    hooks.copyText = [](const std::string& text) {
        if (auto* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(QString::fromStdString(text));
        }
    };
    // The pane reads the commitments unit's locale through this pointer, not a copy.
    hooks.locale = &parts_.commitments.locale;
    hooks.calendarAskedHere = true;
    hooks.queue = &seams_.queue;
    hooks.clock = &seams_.clock;
    return hooks;
}

// ---------------------------------------------------------------- First run

void SettingsWiring::completeOnboarding()
{
    auto& backend = parts_.backend;
    const auto userId = backend.gate->userId();
    // With no signed-in user nothing changes, no milestone is reported and the backend is not
    // called.
    if (!userId) return; // only for a signed-in user
    // The setup record is first written as not finished and the first run as no longer in
    // progress; finished is set true only after the backend answers.
    backend.store->setOnboardingFinished(*userId, false);
    backend.store->setFirstRunInProgress(*userId, false);
    parts_.account.flush->reportMilestone("mac_signup_complete", nlohmann::json::object(), true);
    backend.calls->callBrainJSON("complete_onboarding", nlohmann::json::object(),
        guard_([this, userId = *userId](std::optional<nlohmann::json> reply) {
            // An empty reply leaves the setup record at not finished.
            if (!reply) return; // any answer of the backend confirms
            // The write is posted to the main queue and guarded again, so it runs on the main
            // thread and only while this unit lives.
            seams_.queue.post(guard_([this, userId] { parts_.backend.store->setOnboardingFinished(userId, true); }));
        }));
}

void SettingsWiring::requestCalendar(bool refreshPanel, std::function<void(bool)> completion)
{
    // The desktop asks nobody: our dialog asks first, and only "Allow"
    // agrees. Cancelling answers not granted.
    showCalendarSources([this, alive = guard_.alive(), refreshPanel, completion = std::move(completion)](bool allowed) mutable {
        // A cancelled dialog and a unit already gone both answer false at once; the platform's
        // access request is reached only after Allow.
        if (!allowed || alive.expired()) return completion(false);
        agreeToCalendar(refreshPanel, std::move(completion));
    });
}

void SettingsWiring::showCalendarSources(std::function<void(bool allowed)> done)
{
    // The dialog lists and adds calendar files through the calendar seam.
    CalendarSourcesDialog::Hooks hooks;
    CalendarSource& calendar = seams_.calendar;
    hooks.list = [&calendar](std::function<void(std::vector<CalendarSourcesDialog::File>)> answer) {
        // The seam's files are converted field by field (path, readable, named) into the dialog's
        // own file type.
        calendar.listFiles([answer = std::move(answer)](std::vector<CalendarSource::File> files) {
            std::vector<CalendarSourcesDialog::File> shown;
            for (const auto& file : files) shown.push_back({file.path, file.readable, file.named});
            answer(std::move(shown));
        });
    };
    hooks.add = [&calendar](const std::string& path) { calendar.addFile(path); };
    auto* dialog = new CalendarSourcesDialog(std::move(hooks));
    // The dialog deletes itself when closed, so nothing here keeps a pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only Accepted maps to true; any other result answers false. The connection's context is the
    // dialog, so it ends with the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
    // open shows the dialog and returns at once, so the answer comes only through finished.
    dialog->open();
}

void SettingsWiring::agreeToCalendar(bool refreshPanel, std::function<void(bool)> completion)
{
    // The main queue is captured by reference straight from the seams, so the post does not go
    // through this.
    seams_.calendar.requestAccess([this, alive = guard_.alive(), &queue = seams_.queue, refreshPanel, completion = std::move(completion)](bool granted) {
        // The platform's answer is posted to the main queue, so the edge refresh, the panel
        // refresh and the caller's completion all run there.
        queue.post([this, alive, refreshPanel, completion, granted] {
            if (!alive.expired()) {
                parts_.sensing.refreshCalendarEdge();
                if (refreshPanel) parts_.panelModel.refresh();
            }
            // The completion gets the platform's real answer even when this unit is already gone;
            // only the refreshes are skipped then.
            completion(granted);
        });
    });
}

void SettingsWiring::enableWindowTitles()
{
    // With no accessibility seam nothing is asked and nothing is answered.
    if (!seams_.accessibility) return; // nothing would read the bus
    // The answers may come after this unit is gone: they use only the
    // seams, which outlive it.
    AlertPresenter& alerts = seams_.alerts;
    WindowTitlesPrompt::enableWindowTitles(*seams_.accessibility, seams_.queue,
        [&alerts](const std::string& title, const std::string& body, std::function<void(bool)> answer) {
            // Yes is the first button, so only button 0 counts as yes.
            alerts.present(Alert{title, body, {WindowTitlesPrompt::kYes, WindowTitlesPrompt::kNo}},
                [answer = std::move(answer)](int button) { answer(button == 0); });
        },
        [&alerts](const std::string& sentence) { alerts.present(Alert{sentence, {}, {WindowTitlesPrompt::kOK}}, [](int) {}); });
}
