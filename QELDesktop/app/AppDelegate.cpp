/*
 * Builds every wiring unit of the app in its constructor and brings them up in
 * applicationDidFinishLaunching. The launch runs as a fixed sequence of named steps, each reported
 * through step to onStep. In these steps the units set their hooks on each other, the shared
 * shell, the panel model and the assistant actions; then come a first pass of work, the
 * housekeeping timer, a second pass, and finally the window. fillShell fills the shell's hooks
 * with closures that hold the delegate weakly, so a hook called after the delegate is gone does
 * nothing.
 */
#include "app/AppDelegate.h"
#include "app/wiring/DemoWiring.h"

#include "account/AccountService.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "commitments/Notifier.h"
#include "drift/DriftMonitor.h"
#include "flip_timer/FlipTimerController.h"
#include "platform/MainQueue.h"
#include "sensing/FocusContext.h"
#include "sensing/InputWitness.h"
#include "store/SessionStore.h"

// The units are made here in order (the member order); nothing is started,
// no record is read and no window is opened before launch.
AppDelegate::AppDelegate(AppSeams seams)
    : seams_(std::move(seams)),
      flags_(seams_.defaults),
      panelModel_(seams_.clock, seams_.queue, seams_.defaults),
      soundWiring_(seams_),
      backendWiring_(seams_),
      accountWiring_(seams_, backendWiring_),
      growthWiring_(seams_, backendWiring_),
      sensingWiring_(seams_, backendWiring_),
      sessionWiring_(seams_, flags_, backendWiring_),
      commitmentsWiring_(seams_, flags_, backendWiring_, accountWiring_, sensingWiring_, sessionWiring_),
      coachWiring_(seams_, flags_, backendWiring_, sensingWiring_, sessionWiring_, commitmentsWiring_, panelModel_, assistantActions_, shell_),
      judgementWiring_(seams_, flags_),
      kitWiring_(seams_, *backendWiring_.store),
      // Window titles are asked through the settings unit, made later; the
      // flow asks only once the window shows, long after.
      onboardingWiring_({seams_.clock, *backendWiring_.store, *accountWiring_.flush, seams_.trust, panelModel_,
          [this] { settingsWiring_.enableWindowTitles(); }}),
      interventionsWiring_(seams_, kitWiring_),
      driftWiring_(seams_, flags_, backendWiring_,
          {accountWiring_, sensingWiring_, sessionWiring_, commitmentsWiring_, coachWiring_, judgementWiring_, interventionsWiring_,
              growthWiring_, onboarding_, panelModel_, assistantActions_, shell_}),
      flipWiring_(seams_, kitWiring_, sessionWiring_, coachWiring_, interventionsWiring_, driftWiring_),
      remoteJudgementWiring_(seams_, backendWiring_, judgementWiring_, driftWiring_),
      workspaceWiring_(seams_, flags_,
          {backendWiring_, sensingWiring_, sessionWiring_, coachWiring_, judgementWiring_, kitWiring_, driftWiring_, panelModel_, assistantActions_, shell_}),
      putBackWiring_(flags_,
          {backendWiring_, sessionWiring_, coachWiring_, judgementWiring_, kitWiring_, workspaceWiring_, panelModel_, assistantActions_, shell_}),
      workspaceStartWiring_(seams_, flags_, {backendWiring_, sensingWiring_, sessionWiring_, driftWiring_, workspaceWiring_, panelModel_, shell_}),
      workspaceSessionWiring_(seams_, flags_,
          {backendWiring_, sensingWiring_, sessionWiring_, coachWiring_, judgementWiring_, interventionsWiring_, driftWiring_, workspaceWiring_,
              panelModel_, assistantActions_}),
      workspaceWritesWiring_(seams_, flags_,
          {backendWiring_, sessionWiring_, commitmentsWiring_, driftWiring_, workspaceWiring_, workspaceStartWiring_}),
      startSheetWiring_(seams_),
      panelWiring_(seams_, flags_,
          {backendWiring_, accountWiring_, sensingWiring_, sessionWiring_, commitmentsWiring_, kitWiring_, onboardingWiring_, driftWiring_,
              workspaceWiring_, putBackWiring_, *flipWiring_.controller, onboarding_, panelModel_, shell_}),
      statusWiring_(seams_, flags_,
          {backendWiring_, accountWiring_, sensingWiring_, sessionWiring_, commitmentsWiring_, coachWiring_, judgementWiring_, driftWiring_,
              workspaceWiring_, panelWiring_, flipWiring_, panelModel_, shell_}),
      settingsWiring_(seams_,
          {backendWiring_, accountWiring_, sensingWiring_, coachWiring_, kitWiring_, onboardingWiring_, driftWiring_, statusWiring_, soundWiring_.sfx,
              panelModel_, shell_, commitmentsWiring_, panelWiring_}),
      closeOutWiring_(seams_, flags_, {sessionWiring_, kitWiring_, driftWiring_, putBackWiring_, panelWiring_, panelModel_}),
      coachPanelWiring_(seams_, flags_, {coachWiring_, sessionWiring_, commitmentsWiring_, kitWiring_, flipWiring_, panelModel_})
{
    // Set in the body, once both the start-sheet and panel units are built.
    panelWiring_.startSheetMaker = startSheetWiring_.maker();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::step(const char* name)
{
    // Does nothing when no observer is set; several steps carry no work and exist only to be
    // reported.
    if (onStep) onStep(name);
}

// The shell's part of the units' hooks: each holds the delegate weakly.
void AppDelegate::fillShell()
{
    // When the delegate is not owned by a shared_ptr, weak_from_this is empty and every hook made
    // here silently does nothing.
    auto on = [weak = weak_from_this()](void (AppDelegate::*operation)()) {
        return [weak, operation] {
            if (auto self = weak.lock()) ((*self).*operation)();
        };
    };
    shell_.showWindow = on(&AppDelegate::showWindow);
    // Unlike showWindow, this passes the caller's activation token to the panel.
    shell_.showWindowFor = [weak = weak_from_this()](const std::string& activationToken) {
        const auto self = weak.lock();
        if (!self) return;
        self->step("window.show");
        self->panelWiring_.present(activationToken);
    };
    shell_.refreshStatusIcon = on(&AppDelegate::refreshStatusIcon);
    shell_.updateTracking = on(&AppDelegate::updateTracking);
    shell_.applyTrackingScope = on(&AppDelegate::applyTrackingScope);
    shell_.togglePause = on(&AppDelegate::togglePause);
    shell_.playCue = [weak = weak_from_this()](const std::string& cue) {
        if (auto self = weak.lock()) self->soundWiring_.sfx.play(std::string_view(cue));
    };
    // Onboarding plays cues through the same weakly held hook.
    onboardingWiring_.playCue = shell_.playCue;
}

// ---------------------------------------------------------------- Launch

// Each step lets the units set their hooks, in order; a hook that reaches a
// later unit is set by that unit, in the step where the earlier one needs it.
void AppDelegate::applicationDidFinishLaunching()
{
    // Launch runs once; a second call returns without doing anything.
    if (launched_) return;
    launched_ = true;
    // The shell hooks are filled before any unit is wired, so a hook that a unit calls during
    // launch is already set.
    fillShell();
    step("textSize");
    kitWiring_.applyTextSize();
    step("developerWindows");
    kitWiring_.demo->launch();
    // Reported under the developerWindows step; it has no step of its own.
    onboardingWiring_.launchPermissions(seams_, sensingWiring_, commitmentsWiring_, kitWiring_);
    step("theme");
    kitWiring_.applyTheme();
    step("mainMenu");
    step("statusItem");
    statusWiring_.wireStatusItem();
    flipWiring_.launch();
    // The icon is refreshed once the status item exists.
    refreshStatusIcon();

    step("tracker");
    // The tracker gets the account unit before that unit is wired in the next step.
    sensingWiring_.wireTracker(accountWiring_);
    driftWiring_.wireTracker();

    step("signedInState");
    accountWiring_.wire({panelModel_, onboarding_, shell_});
    statusWiring_.wireServiceReach();
    sensingWiring_.wireAccount(accountWiring_);
    sessionWiring_.wireAccount(accountWiring_);
    commitmentsWiring_.wireAccount();
    driftWiring_.wireAccount();
    // The stored session is loaded only after the sensing, session, commitments and drift units
    // have set their account hooks; renewSessionNow then refreshes ahead when 300 s or less
    // remain.
    accountWiring_.account->loadSessionFromStore();
    backendWiring_.gate->renewSessionNow();

    step("prefsApplied");
    // Preferences are read from the store after the session has been loaded.
    commitmentsWiring_.notifier->setEnabled(backendWiring_.store->notificationsEnabled());
    soundWiring_.sfx.enabled = backendWiring_.store->soundEnabled();
    driftWiring_.applyPrefs();

    step("driftCounts");
    driftWiring_.readCounts();
    step("driftHooks");
    driftWiring_.wire();
    remoteJudgementWiring_.wire();
    step("panelWorkspaceHooks");
    workspaceWiring_.wirePanelHooks();
    step("hiddenAppLedger");
    workspaceWiring_.wire();
    remoteJudgementWiring_.readWorkspaces(workspaceWiring_);
    putBackWiring_.wire();
    workspaceStartWiring_.wire();
    workspaceSessionWiring_.wire();
    workspaceWritesWiring_.wire();
    // These launch-time passes run only after every workspace unit has been wired.
    putBackWiring_.offerAtLaunch();
    workspaceWiring_.tidyAtLaunch();
    step("driftRemainingHooks");
    driftWiring_.wireIntent();
    step("growthReader");
    growthWiring_.wire({accountWiring_, panelModel_, soundWiring_.sfx});
    // No work here; reported only.
    step("guardSessionStarted");

    step("sessionReader");
    panelWiring_.wireSessionReader();
    sessionWiring_.wire({accountWiring_, sensingWiring_, panelModel_, assistantActions_, onboarding_, shell_});
    commitmentsWiring_.wireSessions();
    driftWiring_.wireSessions();
    step("sessionController");
    step("softwareUpdate");
    statusWiring_.wireUpdates();

    step("panelStatusHooks");
    coachWiring_.wireCatchUp();
    statusWiring_.wireSnapshots();
    step("panelActions");
    panelWiring_.fillActions();
    settingsWiring_.fillPanelActions();
    step("panelLoaders");
    panelWiring_.wireLoaders();
    closeOutWiring_.wire();
    step("onboardingActions");
    settingsWiring_.fillOnboardingActions();
    step("displayPrefs");
    panelWiring_.applyDisplayPrefs();
    step("settingsActions");
    settingsWiring_.fillSettingsActions();
    step("windowController");
    step("coachHooks");
    // The coach panel is built before the assistant actions are filled and handed over at the end
    // of this step.
    coachPanelWiring_.makePanel();
    step("assistantActions");
    coachWiring_.fillActions();
    coachWiring_.wireShaping();
    commitmentsWiring_.wire(panelModel_, assistantActions_, shell_);
    coachPanelWiring_.wire();
    driftWiring_.wireCommitments();
    driftWiring_.fillActions();
    remoteJudgementWiring_.fillActions(panelModel_, assistantActions_);
    workspaceWiring_.fillActions();
    putBackWiring_.fillActions();
    workspaceStartWiring_.fillActions();
    workspaceSessionWiring_.fillActions();
    soundWiring_.fillActions(backendWiring_, panelModel_, assistantActions_, *coachWiring_.assistant);
    coachWiring_.handOverActions();

    step("summonGesture");
    statusWiring_.installSummonGesture();
    // The input witness starts watching once the summon gesture is installed.
    sensingWiring_.witness->install(seams_.input);

    step("powerObservers");
    installPowerObservers();

    step("dayStart");
    commitmentsWiring_.dailyLoop.recordFirstOpenOfDay();
    accountWiring_.account->writeTimezoneIfChanged();
    commitmentsWiring_.dailyLoop.refreshDailyLoop(true, false);
    // The trust state is read once, at this point.
    commitmentsWiring_.makeActivityHealth(seams_.trust.isTrusted(), shell_);

    step("newCommitmentObserver");
    step("notifications");
    commitmentsWiring_.installNotifications();

    step("firstPass");
    statusWiring_.takeActions();
    refreshStatusIcon();
    updateTracking();
    // Sends the pending rows of the restored account; if no one is signed in or the queue is
    // empty, the flush does nothing.
    accountWiring_.flush->flushPending();

    step("housekeepingTimer");
    // A member timer: it dies with the delegate, so its work may use `this`.
    flushTimer_ = seams_.queue.every(kHousekeeping, [this] { housekeepingTick(); });

    step("secondPass");
    commitmentsWiring_.dailyLoop.sweepDayBoundary();
    sensingWiring_.watchCalendar();
    onboarding_.refreshCalibration(false);
    accountWiring_.account->primeAccountPrefs();
    driftWiring_.monitor->refreshAlways();
    onboarding_.migrateOnboardProfile();

    step("reveals");
    panelWiring_.wireReveals();
    onboarding_.refreshProfileAsk();

    step("showWindow");
    // The window is shown only after every hook has been set.
    showWindow();
}

void AppDelegate::showWindow()
{
    step("window.show");
    panelWiring_.present();
}

Distractor::PageMentions AppDelegate::pageMentions()
{
    // Answers false once the delegate is gone or while no focus context exists.
    return [weak = weak_from_this()](std::int32_t pid, const std::string& bundle, const std::vector<std::string>& terms, const std::string& pageKey) {
        auto self = weak.lock();
        return self && self->sensingWiring_.focusContext && self->sensingWiring_.focusContext->pageMentions(pid, bundle, terms, pageKey);
    };
}
