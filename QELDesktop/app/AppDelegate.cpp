#include "app/AppDelegate.h"

#include "account/AccountService.h"
#include "account/AccountSettings.h"
#include "account/DayFeed.h"
#include "account/GatedCalls.h"
#include "account/PresenceBeat.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "app/AppUpdater.h"
#include "app/PanelWindow.h"
#include "app/ZelkorRoot.h"
#include "app/StandInAssistantPanel.h"
#include "app/StatusItemHost.h"
#include "app/SummonHotkey.h"
#include "app/UpdateChecker.h"
#include "app/UpdateFramework.h"
#include "app/ZelkorToolbar.h"
#include "backend/Reachability.h"
#include "backend/ServiceReach.h"
#include "backend/SupabaseClient.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantTurnRequest.h"
#include "commitments/CommitmentService.h"
#include "commitments/Witness.h"
#include "flip_timer/FlipTimerPlacement.h"
#include "interventions/BlockOverlay.h"
#include "interventions/LiveOverlayPanelFactory.h"
#include "judgement/ForegroundClassifier.h"
#include "judgement/PageJudge.h"
#include "judgement/RelevanceShadow.h"
#include "judgement/RemoteJudgement.h"
#include "judgement/WindowText.h"
#include "judgement/WordEmbedding.h"
#include "platform/AccessibilityReader.h"
#include "platform/AccessibilityTrust.h"
#include "platform/LiveSerialQueue.h"
#include "platform/LocalTime.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/PowerEvents.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "platform/WireDevice.h"
#include "sensing/ActivityHealth.h"
#include "sensing/ActivityTracker.h"
#include "sensing/ActivityUploadQueue.h"
#include "sensing/BrowserRoute.h"
#include "sensing/BrowserTab.h"
#include "sensing/CalendarReader.h"
#include "sensing/FocusContext.h"
#include "sensing/InputClocks.h"
#include "sensing/InputWitness.h"
#include "session/AwayPauses.h"
#include "session/ControlRoad.h"
#include "session/FinishRoad.h"
#include "session/MoveActions.h"
#include "session/Overtime.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/Latency.h"
#include "store/SessionStore.h"
#include "store/ZelkorDidLog.h"
#include "workspace/launch/BrowserAutomation.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceTrace.h"
#include "workspace/launch/WorkspaceWaitOverlay.h"
#include "workspace/model/WorkspaceResolverRules.h"


namespace {

constexpr const char* kDevice = WireDevice::kDesktop;

// Without an accessibility reader there is no window text to read; the
// classifier's reads then run, in order, on the main queue.
class MainThreadReads final : public SerialQueue {
public:
    explicit MainThreadReads(MainQueue& queue) : queue_(queue) {}
    void async(std::function<void()> work) override { queue_.post(std::move(work)); }

private:
    MainQueue& queue_;
};

// The program-wide trace file, in the product's data folder beside the
// store's; none when nothing is kept on disk.
std::optional<std::filesystem::path> traceFile(const std::filesystem::path& storeFolder)
{
    if (storeFolder.empty()) return std::nullopt;
    return storeFolder.parent_path() / "Zelkor" / "workspace-trace.log";
}

} // namespace

double AppDelegate::textFactor(TextSizePref size)
{
    switch (size) {
    case TextSizePref::standard: return 1.0;
    case TextSizePref::larger: return 1.15;
    case TextSizePref::largest: return 1.3;
    }
    return 1.0;
}

// Services are made here in dependency order (the member order); nothing is
// started, no record is read and no window is opened before launch.
AppDelegate::AppDelegate(AppSeams seams)
    : seams_(std::move(seams)),
      flags_(seams_.defaults),
      backendWiring_(seams_),
      accountWiring_(seams_, backendWiring_),
      sensingWiring_(seams_, backendWiring_),
      sessionWiring_(seams_, flags_, backendWiring_),
      commitmentsWiring_(seams_, flags_, backendWiring_, accountWiring_, sensingWiring_, sessionWiring_),
      // Coach
      assistantTurn_(std::make_shared<AssistantTurnRequest>(*backendWiring_.supa, seams_.streams, seams_.queue, seams_.clock,
          freshToken(), streamLatency(),
          AssistantTurnRequest::Hooks{
              .context = [this] { return assistantTurnContext(); }, // the request dies with the delegate
              .playTap = [] {},
          })),
      assistant_(std::make_unique<AssistantModel>(seams_.queue, seams_.clock, seams_.display, AssistantActions{},
          AssistantModel::Hooks{.clockLabel = [&locale = commitmentsWiring_.locale](std::string_view time) { return Scheduler::clockLabel(time, locale); }})),
      // Relevance judgement
      trace_(std::make_unique<WorkspaceTrace>(seams_.clock, traceFile(seams_.storeFolder))),
      mainThreadReads_(std::make_unique<MainThreadReads>(seams_.queue)),
      classifier_(std::make_shared<ForegroundClassifier>(seams_.queue, seams_.clock,
          ForegroundClassifier::LocalScore::of(seams_.words ? *seams_.words : WordEmbedding::unavailableEmbedding()),
          seams_.accessibility ? seams_.accessibility->queue() : *mainThreadReads_)),
      // The judge reads the switches at every use; the flags outlive it.
      pageJudge_(std::make_shared<PageJudge>(seams_.queue, [&flags = flags_] { return flags.pageJudgeLive(); },
          [&flags = flags_] { return flags.pageJudgeRescueLive(); },
          [trace = trace_.get()](const std::string& line) { trace->log("judge", "{}", line); })),
      // Main window
      appearance_(seams_.display),
      panelModel_(seams_.clock, seams_.queue, seams_.defaults),
      // Status item, updates and the summon gesture
      noUpdateFramework_(std::make_unique<UnavailableUpdateFramework>()),
      updater_(std::make_unique<AppUpdater>(seams_.updates ? *seams_.updates : *noUpdateFramework_, seams_.queue, seams_.clock, *trace_,
          std::filesystem::temp_directory_path())),
      updateChecker_(std::make_unique<UpdateChecker>(seams_.http, seams_.clock, seams_.backend.baseURL,
          UpdateChecker::chooseVersion(std::nullopt, seams_.arguments, seams_.defaults, ZELKOR_VERSION)))
{
    if (seams_.modifiers) hotkey_ = std::make_unique<SummonHotkey>(*seams_.modifiers, seams_.queue);
    // The block puts nothing up until the drift monitor shows it.
    overlayPlates_ = std::make_unique<LiveOverlayPanelFactory>(seams_.queue, seams_.clock, textScale_, appearance_);
    blockOverlay_ = std::make_unique<BlockOverlay>(seams_.screens, *overlayPlates_);
    makeDriftMonitor();
    judging_ = std::make_shared<RemoteJudgement>(*backendWiring_.gate, *backendWiring_.calls, *backendWiring_.supa, seams_.apps, seams_.queue,
        // Categories come with the desktop entries' reader; until then a
        // subject is judged by its name and bundle alone.
        [](const std::string&) { return std::optional<std::string>(); }, *driftMonitor_);
    makeWorkspaces();
    // Owned here, so the delegate outlives what it hands the unit.
    onboardingWiring_ = std::make_unique<OnboardingWiring>(OnboardingWiring::Needs{seams_.clock, *backendWiring_.store, *accountWiring_.flush,
        seams_.trust, panelModel_, [this] { enableWindowTitles(); }});
    hub_ = std::make_unique<SessionChangeHub>(*sessionWiring_.sessionReader,
        SessionChangeHub::Parts{*this, panelModel_, flipTimer_, *driftMonitor_, *workspaceDynamic_,
            *sessionWiring_.sessionController, *sessionWiring_.zelkorDid}, flags_, seams_.clock);
}

AppDelegate::~AppDelegate() = default;

// The monitor and everything it reads through; the tracker is made when the
// monitor first reads it, and dies after it.
void AppDelegate::makeDriftMonitor()
{
    shadowScoring_ = std::make_unique<LiveSerialQueue>("com.halvek.qel.desktop.shadow-score");
    shadowWriter_ = std::make_unique<LiveSerialQueue>(RelevanceShadow::queueLabel());
    if (!seams_.productFolder.empty()) shadow_ = std::make_unique<RelevanceShadow>(*shadowWriter_, seams_.productFolder);
    const auto& words = seams_.words ? *seams_.words : WordEmbedding::unavailableEmbedding();
    driftMonitor_ = std::make_shared<DriftMonitor>(DriftMonitor::Services{
        .queue = seams_.queue,
        .clock = seams_.clock,
        .supa = *backendWiring_.supa,
        .tracker = [this]() -> ActivityTracker& { return tracker(); },
        .store = *backendWiring_.store,
        .block = *blockOverlay_,
        .notifier = *commitmentsWiring_.notifier,
        .classifier = *classifier_,
        .pageJudge = *pageJudge_,
        .apps = seams_.apps,
        .trust = seams_.trust,
        .browsers = *sensingWiring_.browsers,
        .input = *sensingWiring_.inputClocks,
        .trace = *trace_,
        .flags = flags_,
        .focus = sensingWiring_.focusContext.get(),
        .windowText = sensingWiring_.windowText.get(),
        .pageExcerptNow = [this](std::int32_t pid, const std::string& bundle) -> std::optional<std::string> {
            if (!seams_.accessibility || !sensingWiring_.focusContext) return std::nullopt;
            auto text = std::make_shared<std::optional<std::string>>();
            // The read runs on the reader's queue; an answer later than the bound is dropped.
            seams_.accessibility->runAndWait([focus = sensingWiring_.focusContext.get(), text, pid, bundle] { *text = focus->pageExcerpt(pid, bundle); },
                FocusContext::kWaitBound);
            return *text;
        },
        .categoriesOf = seams_.categoriesOf,
        .background = *shadowScoring_,
        .shadowScore = ForegroundClassifier::LocalScore::of(words).score,
        .shadowLog = shadow_.get(),
        .ownBundleId = seams_.ownBundleId,
        .tabs = sensingWiring_.tabs.get(),
        .windows = seams_.windowControl,
        .defaults = &seams_.defaults,
    });
    driftMonitor_->init();
}

void AppDelegate::step(const char* name)
{
    if (onStep) onStep(name);
}

bool AppDelegate::signedIn() const { return backendWiring_.gate->session().has_value(); }
bool AppDelegate::userPaused() const { return accountWiring_.account->userPaused(); }
std::string AppDelegate::todayKey() const { return LocalTime::dayKey(seams_.clock.now()); }

ActivityTracker& AppDelegate::tracker() { return sensingWiring_.tracker(); }

Distractor::PageMentions AppDelegate::pageMentions()
{
    return weakly([](AppDelegate& self, std::int32_t pid, const std::string& bundle, const std::vector<std::string>& terms,
                      const std::string& pageKey) {
        return self.sensingWiring_.focusContext && self.sensingWiring_.focusContext->pageMentions(pid, bundle, terms, pageKey);
    });
}

TokenProvider AppDelegate::tokenProvider()
{
    return [weak = weak_from_this(), &queue = seams_.queue](std::function<void(std::optional<std::string>)> answer) {
        auto self = weak.lock();
        if (!self) {
            // Nobody will ever hold a token again: say so, rather than
            // leaving the asker waiting for good.
            queue.post([answer = std::move(answer)] { answer(std::nullopt); });
            return;
        }
        self->backendWiring_.gate->tokenProvider()(std::move(answer));
    };
}

// ---------------------------------------------------------------- Launch

void AppDelegate::applicationDidFinishLaunching()
{
    if (launched_) return;
    launched_ = true;
    step("textSize");
    textScale_.setFactor(textFactor(backendWiring_.store->textSize()));
    step("developerWindows");
    step("theme");
    appearance_.applyTheme(backendWiring_.store->theme());
    appearance_.observeContrastChanges();
    step("mainMenu");
    step("statusItem");
    wireStatusItem();
    flipTimer_.start();
    refreshStatusIcon();

    step("tracker");
    wireSensing();

    step("signedInState");
    wireAccount();
    accountWiring_.account->loadSessionFromStore();
    backendWiring_.gate->renewSessionNow();

    step("prefsApplied");
    commitmentsWiring_.notifier->setEnabled(backendWiring_.store->notificationsEnabled());
    sounds_.enabled = backendWiring_.store->soundEnabled();
    driftMonitor_->enforcementEnabled = backendWiring_.store->blockEnabled();

    step("driftCounts");
    if (auto stats = backendWiring_.store->readDriftStats()) {
        driftsDayKey_ = stats->day;
        driftsToday_ = stats->count;
    }

    step("driftHooks");
    driftMonitor_->tokenProvider = tokenProvider();
    driftMonitor_->userIdProvider = weakly([](AppDelegate& self) { return self.backendWiring_.gate->userId(); });
    driftMonitor_->onStateChange = weakly([](AppDelegate& self) { self.refreshStatusIcon(); });
    wireDrift();
    wireJudgement();
    step("panelWorkspaceHooks");
    wirePanelWorkspaceHooks();
    step("hiddenAppLedger");
    wireHiddenAppLedger();
    step("driftRemainingHooks");
    driftMonitor_->onIntentChange = weakly([](AppDelegate& self) {
        self.sessionWiring_.sessionReader->refresh();
        self.growthReader_.refresh();
        self.applyTrackingScope();
    });
    step("growthReader");
    panelModel_.setGrowthSeed(growthReader_.seedFrom(backendWiring_.gate->userId()));
    step("guardSessionStarted");

    step("sessionReader");
    wireSessions();
    step("sessionController");
    step("softwareUpdate");
    wireUpdates();

    step("panelStatusHooks");
    // The main window shows the catch-up while the open card talks a drift through.
    panelModel_.isCatchUp = weakly([](AppDelegate& self) { return self.coachPanel_ && self.coachPanel_->isOpen() && self.assistant_->drift().has_value(); });
    panelModel_.snapshot = [weak = weak_from_this()] {
        auto self = weak.lock();
        return self ? self->makeStatus() : MacStatus{};
    };
    step("panelActions");
    fillPanelActions();
    step("panelLoaders");
    wirePanel();
    step("onboardingActions");
    fillOnboardingActions();
    step("displayPrefs");
    panelModel_.setTheme(backendWiring_.store->theme());
    panelModel_.setTextSize(backendWiring_.store->textSize());
    panelModel_.setCommitmentsDense(backendWiring_.store->commitmentsDense());
    panelModel_.persistCommitmentsDense = weakly([](AppDelegate& self, bool dense) { self.persistCommitmentsDense(dense); });
    step("settingsActions");
    fillSettingsActions();
    step("windowController");
    step("coachHooks");
    coachPanel_ = std::make_unique<StandInAssistantPanel>(*assistant_);
    step("assistantActions");
    fillAssistantActions();
    wireShaping();
    wireCommitments();
    wireDailyLoop();
    fillDriftActions();
    fillWorkspaceSlots();
    assistant_->setActions(assistantActions_);
    assistant_->onExtend = weakly([](AppDelegate& self, int minutes) { self.sessionWiring_.overtime->extendSession(minutes); });
    assistant_->onLandIt = weakly([](AppDelegate& self) { self.sessionWiring_.finishRoad->finishSession(); });

    step("summonGesture");
    hotkeyEnabled_ = backendWiring_.store->hotkeyEnabled();
    hotkeyGesture_ = backendWiring_.store->summonGesture();
    if (hotkey_) {
        // Until the coach panel exists, the gesture brings up the window.
        hotkey_->onSummon = weakly([](AppDelegate& self) {
            Log::line("zelkor", "summoned");
            self.showWindow();
        });
        hotkey_->enabled = hotkeyEnabled_;
        hotkey_->setGesture(hotkeyGesture_);
        if (!hotkey_->install()) Log::line("zelkor", "summon gesture: no modifier key stream here");
    }
    sensingWiring_.witness->install(seams_.input);

    step("powerObservers");
    installPowerObservers();

    step("dayStart");
    commitmentsWiring_.dailyLoop.recordFirstOpenOfDay();
    accountWiring_.account->writeTimezoneIfChanged();
    commitmentsWiring_.dailyLoop.refreshDailyLoop(true, false);
    lastAXTrusted_ = seams_.trust.isTrusted();
    sensingWiring_.health = std::make_unique<ActivityHealth>(seams_.trust, *sensingWiring_.inputClocks, seams_.clock, seams_.queue,
        ActivityHealth::Hooks{
            .signedIn = weakly([](AppDelegate& self) { return self.signedIn(); }),
            .reportMilestone = [weak = std::weak_ptr<UploadFlush>(accountWiring_.flush)](const std::string& name, const nlohmann::json& props) {
                if (auto flush = weak.lock()) flush->reportMilestone(name, props);
            },
            .notificationsDeliverable = weakly([](AppDelegate& self) { return self.commitmentsWiring_.notifier->authorized() && self.commitmentsWiring_.notifier->usable(); }),
            .postNotification = weakly([](AppDelegate& self, const std::string& id, const std::string& title, const std::string& body) {
                self.commitmentsWiring_.notifier->post(id, title, body);
            }),
            .refreshStatusIcon = weakly([](AppDelegate& self) { self.refreshStatusIcon(); }),
        },
        lastAXTrusted_, seams_.accessibility);

    step("newCommitmentObserver");
    step("notifications");
    commitmentsWiring_.notifier->registerCategories();
    // On X11 Qt has no public way to hand the server's activation token to
    // the window manager, so focus-stealing prevention may still keep the
    // window behind.
    commitmentsWiring_.router->install(weakly([](AppDelegate& self, const NotificationRouter::Route& route, const std::string&) { self.commitmentsWiring_.dailyLoop.pickups->route(route); }));

    step("firstPass");
    // Every slot is filled by now: the status menu calls the same table.
    statusMenu_.actions = panelModel_.actions;
    refreshStatusIcon();
    updateTracking();
    accountWiring_.flush->flushPending();

    step("housekeepingTimer");
    // A member timer: it dies with the delegate, so its work may use `this`.
    flushTimer_ = seams_.queue.every(kHousekeeping, [this] { housekeepingTick(); });

    step("secondPass");
    commitmentsWiring_.dailyLoop.sweepDayBoundary();
    // The calendars are read off the main thread: each new reading that
    // differs (the first comes just after launch) sets the edge again.
    calendarChanged_ = seams_.calendar.onChanged(weakly([](AppDelegate& self) { self.refreshCalendarEdge(); }));
    refreshCalendarEdge();
    onboarding_.refreshCalibration(false);
    accountWiring_.account->primeAccountPrefs();
    driftMonitor_->refreshAlways();
    onboarding_.migrateOnboardProfile();

    step("reveals");
    panelModel_.dismissRhythmReveal = weakly([](AppDelegate& self) {
        self.backendWiring_.store->setRhythmRevealSeen();
        self.panelModel_.setRhythmRevealPending(false);
    });
    panelModel_.dismissSessionReveal = weakly([](AppDelegate& self) {
        self.backendWiring_.store->setSessionRevealSeen();
        self.panelModel_.setSessionRevealPending(false);
    });
    panelModel_.dismissSummonReveal = weakly([](AppDelegate& self) {
        self.backendWiring_.store->setSummonRevealSeen();
        self.panelModel_.setSummonRevealPending(false);
    });
    panelModel_.axJustGranted = weakly([](AppDelegate& self) { self.refreshSummonReveal(); });
    refreshSummonReveal();
    onboarding_.refreshProfileAsk();

    step("showWindow");
    showWindow();
}

void AppDelegate::wireAccount()
{
    backendWiring_.gate->onSessionRejected = weakly([](AppDelegate& self) { self.accountWiring_.account->signOutInner(); });
    backendWiring_.reachability->onReconnect = weakly([](AppDelegate& self) { self.backendWiring_.gate->renewSessionNow(); });
    backendWiring_.reachability->start();
    // What the backend's answers, or their absence, say to the user; a read
    // of the live session is the retry while nothing answers.
    serviceReach_ = std::make_unique<ServiceReach>(seams_.queue, seams_.backend);
    serviceReach_->onChange = weakly([](AppDelegate& self) {
        Log::line("zelkor", "backend: " + (self.serviceReach_->toolTip().empty() ? std::string("answering") : self.serviceReach_->toolTip()));
        self.refreshStatusIcon();
        self.panelModel_.refresh();
    });
    serviceReach_->retry = weakly([](AppDelegate& self) { self.sessionWiring_.sessionReader->refresh(); });
    backendWiring_.supa->onAnswered(weakly([](AppDelegate& self, bool answered) { self.serviceReach_->noteAnswered(answered); }));
    // A refused URL is known from the start, before any call could fail.
    if (serviceReach_->state() == ServiceReach::State::refused) {
        Log::line("zelkor", "backend: " + serviceReach_->toolTip());
        // After the launch has wired the panel's snapshot.
        seams_.queue.post(weakly([](AppDelegate& self) { self.panelModel_.refresh(); }));
    }

    auto& h = accountWiring_.account->hooks;
    h.updateTracking = weakly([](AppDelegate& self) { self.updateTracking(); });
    h.showWindow = weakly([](AppDelegate& self) { self.showWindow(); });
    h.closeStatusMenu = [] {};
    h.panelRefresh = weakly([](AppDelegate& self) { self.panelModel_.refresh(); });
    h.panelReset = weakly([](AppDelegate& self) { self.panelModel_.reset(); });
    h.onboardingActive = weakly([](AppDelegate& self) { return self.panelModel_.onboardingActive(); });
    h.setOnboardingActive = weakly([](AppDelegate& self, bool on) { self.panelModel_.setOnboardingActive(on); });
    h.setSignInRequested = weakly([](AppDelegate& self, bool on) { self.panelModel_.setSignInRequested(on); });
    h.setGrowthSeed = weakly([](AppDelegate& self, double seed) { self.panelModel_.setGrowthSeed(seed); });
    h.setDisplayName = weakly([](AppDelegate& self, const std::string& name) { self.panelModel_.setDisplayName(name.empty() ? std::nullopt : std::optional<std::string>(name)); });
    h.setPanelPrefs = [](const AccountPrefs&) {};
    h.setAmbientEnabled = weakly([](AppDelegate& self, bool on) { self.panelModel_.setAmbientEnabled(on); });
    h.growthSeedFrom = weakly([](AppDelegate& self, const std::optional<std::string>& userId) { return self.growthReader_.seedFrom(userId); });
    h.refreshAlways = weakly([](AppDelegate& self) { self.driftMonitor_->refreshAlways(); });
    h.resetDriftsToday = weakly([](AppDelegate& self, const std::string& dayKey) {
        self.driftsToday_ = 0;
        self.driftsDayKey_ = dayKey;
    });
    h.refreshDailyLoop = weakly([](AppDelegate& self, bool force, bool after) {
        // At sign-in, a first open kept back while signed out goes now.
        self.commitmentsWiring_.dailyLoop.recordFirstOpenOfDay();
        self.commitmentsWiring_.dailyLoop.refreshDailyLoop(force, after);
    });
    h.pickupsSignedOut = weakly([](AppDelegate& self) { self.commitmentsWiring_.dailyLoop.pickupsSignedOut(); });
    h.migrateOnboardProfile = weakly([](AppDelegate& self) { self.onboarding_.migrateOnboardProfile(); });
    h.seedPhoneInvite = weakly([](AppDelegate& self) { self.onboarding_.seedPhoneInvite(); });
    h.closeTidyUpHint = weakly([](AppDelegate& self) { self.onboarding_.closeTidyUpHint(); });
    h.clearZelkorDid = weakly([](AppDelegate& self) { self.sessionWiring_.zelkorDid->clear(); });
    h.timeZone = [clock = &seams_.clock] {
        return AccountService::TimeZoneReading{LocalTime::zoneIdentifier(), LocalTime::offsetSeconds(clock->now()) / 60};
    };

    auto& p = accountWiring_.presence->hooks;
    p.activeBlockLabel = weakly([](AppDelegate& self) { return self.driftMonitor_->activeBlockLabel(); });
    p.secondsSinceAnyInput = weakly([](AppDelegate& self) { return self.sensingWiring_.inputClocks->secondsSinceAnyInput().count(); });
    p.phoneEverSeen = weakly([](AppDelegate& self) { return self.panelModel_.phoneEverSeen(); });
    p.reloadPresence = weakly([](AppDelegate& self) { self.panelModel_.refreshPresence(); });
    p.checkAXHealth = weakly([](AppDelegate& self) {
        if (self.sensingWiring_.health) self.sensingWiring_.health->checkAXHealth();
    });

    auto& f = accountWiring_.dayFeed->hooks;
    f.refreshDriftSession = weakly([](AppDelegate& self) { self.driftMonitor_->refreshSession(); });
    f.refreshSessionReader = weakly([](AppDelegate& self) { self.sessionWiring_.sessionReader->refresh(); });
    f.reloadDayData = weakly([](AppDelegate& self) { self.commitmentsWiring_.dailyLoop.loop->dayFeedChanged(); });
    f.refreshPickups = weakly([](AppDelegate& self) { self.commitmentsWiring_.dailyLoop.refreshPickups(); });
    f.showMainWindow = weakly([](AppDelegate& self) { self.showWindow(); });
    f.authorControlStuck = weakly([](AppDelegate& self) { self.authorControl(SessionControl::stuck, true, ZelkorDid::Actor::user); });
    f.startSessionFromMac = weakly([](AppDelegate& self, const std::string& commitmentId) {
        self.sessionWiring_.startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {});
    });
}

void AppDelegate::wireSensing()
{
    auto& t = tracker();
    t.didFinalize = weakly([](AppDelegate& self, const QueuedActivity& row) { self.accountWiring_.pending->enqueue(row); });
    t.userId = weakly([](AppDelegate& self) { return self.backendWiring_.gate->userId(); });
    t.liveSessionId = weakly([](AppDelegate& self) { return self.driftMonitor_->liveSessionId(); });
}

void AppDelegate::wireSessions()
{
    sessionWiring_.sessionReader->tokenProvider = tokenProvider();
    sessionWiring_.sessionReader->onUpdate = weakly([](AppDelegate& self) {
        self.hub_->run();
        if (self.recoveryAwaitsReader_ && self.sessionWiring_.sessionReader->hasRead()) self.offerWorkspaceRecoveryAtLaunch();
    });
    sessionWiring_.sessionController->tokenProvider = tokenProvider();
    sessionWiring_.sessionController->onWillAuthor = weakly([](AppDelegate& self, const std::string& sessionId, const std::string& state) {
        self.sessionWiring_.sessionReader->applyOptimistic(sessionId, state);
        self.panelModel_.refresh();
    });
    sessionWiring_.sessionController->onFailed = weakly([](AppDelegate& self, const std::string& sessionId) {
        self.sessionWiring_.sessionReader->revertOptimistic(sessionId);
        self.panelModel_.refresh();
    });
    sessionWiring_.sessionController->onAuthored = weakly([](AppDelegate& self, const std::string& sessionId, const std::string& state) {
        self.sessionWiring_.sessionReader->applyOptimistic(sessionId, state);
        self.sessionWiring_.sessionReader->refreshSoon();
        self.driftMonitor_->refreshSession();
        self.panelModel_.refresh();
    });
    sessionWiring_.sessionController->onError = weakly([](AppDelegate& self, const std::string& sentence) { self.sessionWiring_.controlRoad->presentControlError(sentence); });
    sessionWiring_.sessionController->onSessionAlreadyLive = weakly([](AppDelegate& self, const std::string& sessionId, std::function<void()> retry, std::function<void()> decline) {
        self.sessionWiring_.controlRoad->offerToEndBlockingSession(sessionId, std::move(retry), std::move(decline));
    });
    wireSessionRoads();
}

// The two remote judges ask through the delegate, which may be gone by
// then: they are answered ("uncertain", 0) without a request.
void AppDelegate::wireJudgement()
{
    judging_->hooks.liveCommitmentId = weakly([](AppDelegate& self) -> std::optional<std::string> {
        const auto& live = self.driftMonitor_->liveSession();
        if (!live || !live->commitment_id || live->commitment_id->empty()) return std::nullopt;
        return live->commitment_id;
    });
    // The workspace engine publishes no live workspace yet: no names.
    classifier_->ask = [weak = weak_from_this()](const std::optional<std::string>& appName, const std::optional<std::string>& host,
                           const std::optional<std::string>& title, const std::optional<std::string>& excerpt, ForegroundClassifier::Reply reply) {
        auto self = weak.lock();
        if (!self) return reply("uncertain", 0);
        self->judging_->askForeground(appName, host, title, excerpt, std::move(reply));
    };
    pageJudge_->ask = [weak = weak_from_this()](const PageJudge::Request& request, PageJudge::Reply reply) {
        auto self = weak.lock();
        if (!self) return reply("uncertain", 0);
        self->judging_->askPage(request, std::move(reply));
    };
}

void AppDelegate::installPowerObservers()
{
    // The hold keeps the machine up until the pause is answered.
    willSleep_ = seams_.power.onWillSleep(weakly([](AppDelegate& self, const PowerEvents::SleepHold& hold) { self.sessionWiring_.away->pauseForAway(Away::Cause::slept, hold); }));
    didWake_ = seams_.power.onDidWake(weakly([](AppDelegate& self) { self.didWake(); }));
    locked_ = seams_.power.onLocked(weakly([](AppDelegate& self) { self.sessionWiring_.away->pauseForAway(Away::Cause::locked); }));
    unlocked_ = seams_.power.onUnlocked(weakly([](AppDelegate& self) { self.sessionWiring_.away->checkAwayReturn(); }));
}

// ---------------------------------------------------------------- Session-change hub steps

void AppDelegate::closeTidyUpHintIfSessionEnded() { onboarding_.closeTidyUpHintIfSessionEnded(); }
void AppDelegate::noteGuidedIfNew() { onboarding_.noteGuidedIfNew(); }
void AppDelegate::armDueReminders(bool force) { commitmentsWiring_.dailyLoop.armDueReminders(force); }
void AppDelegate::pickupsSessionChanged() { commitmentsWiring_.dailyLoop.pickupsSessionChanged(); }

// ---------------------------------------------------------------- Window

void AppDelegate::showWindow()
{
    step("window.show");
    if (!window_) {
        window_ = std::make_unique<PanelWindow>(panelModel_, seams_.defaults, seams_.clock);
        window_->onVisibilityChange = weakly([](AppDelegate& self, bool visible) { self.windowVisibilityChanged(visible); });
        window_->root().setOnboarding({seams_.queue, textScale_, appearance_, onboardingWiring_->browserGrant,
            onboardingWiring_->flowLinks(seams_.openURL)});
        installMainMenu();
    }
    window_->showWindow();
    // While the framework is not running, each showing may look for a
    // newer build, at most hourly.
    if (!updaterRunning_) {
        const auto last = updateChecker_->lastCheck();
        if (!last || seams_.clock.now() - *last >= std::chrono::duration_cast<WallTime::duration>(kUpdateCheckAge)) updateChecker_->check();
    }
}

void AppDelegate::windowVisibilityChanged(bool visible)
{
    // Counted first, so the heartbeat's first refresh still sees the old visibility.
    panelModel_.setActive(visible);
    panelModel_.setWindowVisible(visible);
    if (visible) Log::line("zelkor", "main window shown");
    if (visible || toldNoTray_) return;
    if (seams_.statusItem && seams_.statusItem->available()) return;
    // Without a tray nothing shows that the program still runs: say so once.
    toldNoTray_ = true;
    commitmentsWiring_.notifier->post("zelkor.noTray", "Zelkor keeps running",
        "Tracking goes on without the window. Start Zelkor again to bring the window back.");
}

void AppDelegate::installMainMenu()
{
    MainMenu::Actions a;
    a.openWindow = weakly([](AppDelegate& self) { self.showWindow(); });
    // A section loads its data (the record, the insights) when chosen; the
    // settings, help, search and a new commitment have no page in the window
    // yet: their items stay greyed out until they do.
    a.showSection = weakly([](AppDelegate& self, PanelModel::Section section) {
        self.panelModel_.setSection(section);
        self.showWindow();
    });
    a.refresh = weakly([](AppDelegate& self) {
        self.sessionWiring_.sessionReader->refresh();
        // The history and insights loaders join with their panes.
        self.panelModel_.refresh();
    });
    window_->installMenu(a, flags_.dayDump(), weakly([](AppDelegate& self) { self.quit(); }));
}

void AppDelegate::showSettings(std::optional<SettingsTab> tab)
{
    if (tab) panelModel_.setSettingsTab(*tab);
    panelModel_.setSection(PanelModel::Section::settings);
    showWindow();
}

void AppDelegate::applicationShouldHandleReopen() { showWindow(); }

void AppDelegate::quit()
{
    if (seams_.terminate) seams_.terminate();
}
