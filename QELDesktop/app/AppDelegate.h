#pragma once

#include "app/AppSeams.h"
#include "app/DailyLoopServices.h"
#include "app/StandInFlipTimer.h"
#include "app/StandInGrowthReader.h"
#include "app/StandInOnboarding.h"
#include "app/StandInSounds.h"
#include "app/StatusMenu.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/OnboardingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "backend/SupabaseClient.h"
#include "backend/TokenProvider.h"
#include "coach/AssistantActions.h"
#include "coach/BrainStream.h"
#include "commitments/NotificationRouter.h"
#include "commitments/Notifier.h"
#include "drift/DriftMonitor.h"
#include "judgement/Distractor.h"
#include "judgement/ForegroundClassifier.h"
#include "kit/Appearance.h"
#include "kit/LiveLocaleFormats.h"
#include "kit/TextScale.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"
#include "panel/PanelLoaders.h"
#include "panel/PanelModel.h"
#include "platform/ScreenRect.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"
#include "session/FinishPlace.h"
#include "session/SessionChangeHub.h"
#include "session/StartPreflight.h"
#include "store/FeatureFlags.h"
#include "store/MacStatus.h"
#include "store/ZelkorDid.h"
#include "workspace/launch/WorkspacePreflight.h"
#include "workspace/model/WorkspaceResourceState.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

class ServiceReach;
class AccountService;
class BlockOverlay;
class AwayPauses;
class AccountSettings;
class ActiveTabReader;
class ActivityHealth;
class ActivityTracker;
class ActivityUploadQueue;
class AssistantModel;
class AssistantPanel;
class AssistantTurnRequest;
class ShapingRequests;
struct AssistantTurnContext;
class BrowserTab;
class CalendarReader;
class CommitmentService;
class ControlRoad;
class FocusContext;
class ForegroundClassifier;
class PageJudge;
class RelevanceShadow;
class RemoteJudgement;
class SerialQueue;
class WorkspaceTrace;
class DayFeed;
class FinishRoad;
class GatedCalls;
class InputClocks;
class InputWitness;
class Latency;
class LiveOverlayPanelFactory;
class MoveActions;
class Overtime;
class AppUpdater;
class PanelWindow;
class SummonHotkey;
class UpdateChecker;
class UnavailableUpdateFramework;
class WorkspaceTrace;
class PresenceBeat;
class Reachability;
class SerialQueue;
class SessionController;
class SessionReader;
class SessionStore;
class StartRoad;
class SupabaseClient;
class TokenGate;
class UploadFlush;
class WindowText;
class Witness;
class ZelkorDidLog;
class BrowserAutomation;
class DynamicWorkspaceController;
class WorkspaceLaunchCoordinator;
class WorkspaceRecipeStore;
class WorkspaceResolverRules;
class FloatingCardHost;
class WorkspaceWaitOverlay;

// The one composition root: creates every service of the program on the
// seams it is handed, wires them at launch and owns them for the life of
// the process; members are destroyed in reverse. Everything runs on the
// main thread. Callbacks handed to services hold the delegate weakly and
// do nothing once it is gone (one that must answer gives its type's empty
// value), so the delegate is made with std::make_shared.
//
// To add a service: create it in its subsystem's wiring unit
// (app/wiring/), after what it uses, or, for a subsystem without a unit
// yet, as a member in its group below, created in the constructor after
// what it uses; its hooks are set in the launch step that names it.
class AppDelegate final : public std::enable_shared_from_this<AppDelegate>, public SessionChangeHub::AppDelegate {
public:
    static constexpr Seconds kHousekeeping{60.0};
    static constexpr Seconds kQuitWait{2.5};
    static constexpr Seconds kUpdateCheckAge{3600.0};

    explicit AppDelegate(AppSeams seams);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ---- Lifecycle
    void applicationDidFinishLaunching();
    // Runs once the event loop has ended: stops sensing, then waits a short
    // while for the last upload and the presence sign-off.
    void applicationWillTerminate();
    // A second launch asked this copy to come forward.
    void applicationShouldHandleReopen();
    void showWindow();
    void showSettings(std::optional<SettingsTab> tab);
    void togglePause();
    void quit();

    // The one switch of the background services for the signed-in and
    // paused state.
    void updateTracking();
    // The tracker's part: runs always, or only while a session is live.
    void applyTrackingScope();
    // The 60 s housekeeping tick and the wake handler.
    void housekeepingTick();
    void didWake();

    // ---- Status
    MacStatus makeStatus();
    void refreshStatusIcon() override;
    DMark::State iconState();
    std::string statusAccessibilityLabel(DMark::State state);
    // The interval of the bar tick, once armed.
    std::optional<Seconds> barTickInterval() const { return barTickInterval_; }
    // Whether the main window shows its one-time summon reveal.
    void refreshSummonReveal();

    // ---- Settings handlers
    void setBlocking(bool on);
    void setTrackScope(bool on);
    void setWorkspace(bool on);
    void setReadWindowText(bool on);
    void setSound(bool on);
    void setHotkey(bool on);
    void setSummonGesture(SummonGesture gesture);
    void setTheme(ThemePref theme);
    void setTextSize(TextSizePref size);
    void persistCommitmentsDense(bool dense);

    // The token provider of the readers and the realtime channel.
    TokenProvider tokenProvider();

    // ---- Reads for relevance judgement, for the foreground classifier:
    // whether the focused page mentions the work (false without the
    // accessibility reader or once the delegate is gone), and the focused
    // window's newest text (null without the reader; read on its queue).
    Distractor::PageMentions pageMentions();
    WindowText* windowText() { return sensingWiring_.windowText.get(); }

    // ---- Read by tests and by the views
    PanelModel& panelModel() { return panelModel_; }
    OnboardingWiring& onboardingWiring() { return *onboardingWiring_; }
    // The drift episodes of a window, and the close-out's recap data of a
    // session over its window; both answer once, on the main queue.
    void driftsIn(std::optional<WallTime> from, std::optional<WallTime> to, std::function<void(PanelLoaders::DriftSummary)> completion);
    void loadRecapData(const SessionView::Active& active, const std::vector<std::string>& driftSubjects, double windowStartMs, double windowEndMs,
        std::function<void(PanelLoaders::RecapData)> completion);
    LoginItem& loginItem() { return seams_.loginItem; }
    const AssistantActions& assistantActions() const { return assistantActions_; }
    AssistantModel& assistant() { return *assistant_; }
    AssistantPanel& coachPanel() { return *coachPanel_; }
    SessionStore& store() { return *backendWiring_.store; }
    TokenGate& tokenGate() { return *backendWiring_.gate; }
    AccountService& account() { return *accountWiring_.account; }
    SessionReader& sessionReader() { return *sessionWiring_.sessionReader; }
    DriftMonitor& driftMonitor() { return *driftMonitor_; }
    // The block over every screen, for the drift monitor.
    BlockOverlay& blockOverlay() { return *blockOverlay_; }
    ActivityTracker& tracker();
    PresenceBeat& presence() { return *accountWiring_.presence; }
    DayFeed& dayFeed() { return *accountWiring_.dayFeed; }
    StartRoad& startRoad() { return *sessionWiring_.startRoad; }
    AwayPauses& awayPauses() { return *sessionWiring_.away; }
    Overtime& overtime() { return *sessionWiring_.overtime; }
    MoveActions& moveActions() { return *sessionWiring_.moveActions; }
    ControlRoad& controlRoad() { return *sessionWiring_.controlRoad; }
    FinishRoad& finishRoad() { return *sessionWiring_.finishRoad; }
    WorkspaceLaunchCoordinator& workspaceCoordinator() { return *workspaceCoordinator_; }
    DynamicWorkspaceController& workspaceDynamic() { return *workspaceDynamic_; }
    WorkspaceRecipeStore& workspaceStore() { return *workspaceStore_; }
    FloatingCardHost& putBackCard() { return *putBackCard_; }
    WorkspaceWaitOverlay& workspaceWait() { return *workspaceWait_; }
    RemoteJudgement& judging() { return *judging_; }
    ForegroundClassifier& classifier() { return *classifier_; }
    PageJudge& pageJudge() { return *pageJudge_; }
    bool userPaused() const;
    bool hotkeyEnabled() const { return hotkeyEnabled_; }
    SummonGesture hotkeyGesture() const { return hotkeyGesture_; }
    bool soundEnabled() const { return sounds_.enabled; }
    double textScale() const { return textScale_.factor(); }
    ThemePref appearance() const { return appearance_.theme(); }
    static double textFactor(TextSizePref size);
    std::int64_t driftsToday() const { return driftsToday_; }
    StatusMenu& statusMenu() { return statusMenu_; }
    PanelWindow* window() { return window_.get(); }
    UpdateChecker& updateChecker() { return *updateChecker_; }
    AppUpdater& appUpdater() { return *updater_; }
    bool updaterRunning() const { return updaterRunning_; }
    SummonHotkey* hotkey() { return hotkey_.get(); }
    const std::string& driftsDayKey() const { return driftsDayKey_; }

    // What launch has done, step by step, for the call-log tests.
    std::function<void(const std::string& step)> onStep;

private:
    // SessionChangeHub::AppDelegate
    void closeTidyUpHintIfSessionEnded() override;
    void noteGuidedIfNew() override;
    void armDueReminders(bool force) override;
    void pickupsSessionChanged() override;

    void step(const char* name);
    // One step of a sequence (the tick, wake): runs `body` only while the
    // delegate is still alive, so one that is gone halfway skips the rest.
    template <typename Body>
    static void runStep(const std::weak_ptr<AppDelegate>& weak, const char* name, Body body);
    void wireAccount();
    void wireSensing();
    void wireSessions();
    void wireSessionRoads();
    std::optional<SessionView::Active> liveSession() const;
    void wireJudgement();
    void makeDriftMonitor();
    // The drift monitor's hooks and the drift slots of the action tables.
    void wireDrift();
    void fillDriftActions();
    void noteDriftCaught();
    using CoachWriteSlot = decltype(AssistantActions::coachWrite);
    CoachWriteSlot placesChanged(CoachWriteSlot write);
    void fillPanelActions();
    // The removal slot that the panel and the coach share.
    std::function<void(const std::string&, std::function<void(bool)>)> alwaysRemoveSlot();
    void fillOnboardingActions();
    void fillSettingsActions();
    void fillAssistantActions();
    // What a coach turn tells the server beside the transcript, read now.
    AssistantTurnContext assistantTurnContext();
    // One "stream" sample per streamed coach reply, with its first byte.
    BrainStream::LatencySample streamLatency() const;
    std::optional<CoachFacts> coachFacts(const std::string& commitmentId) const;
    AssistantWorkingFacts workingFacts() const;
    void reportCoachResults(const std::string& turnId, const nlohmann::json& results);
    // The summon of the panel and the status menu: to the open card, or a
    // fresh conversation in a newly shown one.
    void summonCoach();
    // The main window's shaping and day-dump slots.
    void wireShaping();
    // Hands its callback a fresh access token from the gate, or nothing.
    std::function<void(std::function<void(std::optional<std::string>)>)> freshToken() const;
    void wireCommitments();
    void wireDailyLoop();

    // ---- Workspaces (AppDelegateWorkspaces.cpp)
    // What a start with a preflight carries to the workspace steps after
    // the server start: the preflight, and the sheet's rows and named
    // workspace when the sheet started it.
    struct WorkspaceStart {
        WorkspacePreflight preflight;
        std::optional<std::vector<WorkspaceResourceState>> states;
        std::optional<NamedWorkspace> workspace;

        std::optional<std::vector<WorkspaceMemberState>> memberStates() const;
    };
    void makeWorkspaces();
    SerialQueue& catalogReads();
    // The installed applications, read off the main thread (the catalogue
    // reads folders of desktop entries); `done` runs on the main queue, and
    // not at all once the delegate is gone.
    void readCatalog(std::function<void(std::vector<CatalogApp>)> done);
    std::optional<std::pair<std::string, std::string>> coachCreateWorkspace(const std::optional<std::string>& name,
        const std::vector<std::string>& entries, const std::vector<CatalogApp>& catalog);
    void wireHiddenAppLedger();
    void wirePanelWorkspaceHooks();
    void wireWorkspaceRoads();
    void fillWorkspaceSlots();
    void foldDuplicateWorkspacesOnce();
    void offerWorkspaceRecoveryAtLaunch();
    static std::optional<WorkspaceSubject> workspaceSubjectOf(const std::string& text, bool isSite);
    StartPreflight startPreflight(const WorkspacePreflight& preflight) const;
    const WorkspaceStart* workspaceStartFor(const std::string& commitmentId) const;
    void resolvePreflight(const std::string& commitmentId, const std::optional<std::string>& preferWorkspaceId,
        std::function<void(std::optional<WorkspacePreflight>)> completion);
    std::optional<WorkspacePreflight> buildPreflight(const std::string& commitmentId, const std::optional<std::string>& preferWorkspaceId,
        const SupabaseClient::CommitmentDetail& detail, std::vector<CatalogApp> catalog, MonoTime startedAt);
    void workspaceCoordinatorChanged();
    void mirrorWorkspaceState();
    std::vector<std::string> workspaceAllowances() const;
    bool isWorkspaceSite(const std::string& host) const;
    bool isWorkspaceApp(const std::string& name) const;
    void workspaceForegroundObserved(const std::string& entry, const std::string& label, const std::string& bundle, bool isSite,
        const std::optional<ForegroundClassifier::Outcome>& outcome);
    void refreshWorkspaceAddable();
    void mirrorWorkspaceQuestion();
    void answerWorkspaceQuestion(WorkspaceCandidateDecision decision);
    void showWorkspaceNote(std::string note);
    void addToCommitmentWorkspace(const std::string& commitmentId, const std::vector<std::string>& entries, std::function<void(bool)> done);
    void addToCommitmentWorkspaceAttempt(const std::string& commitmentId, const std::vector<std::string>& entries, const std::string& token,
        bool first, std::function<void(bool)> done);
    void removeFromCommitmentWorkspace(const std::string& commitmentId, const std::vector<WorkspaceSubject>& subjects);
    void rememberInNamedWorkspace(const std::vector<std::string>& entries);
    void addCurrentToWorkspace(bool keep);
    std::optional<PanelModel::WorkspaceLive> workspaceRecoveryOffer(const std::optional<std::string>& concluded);
    // Hides the coach card first: the offer stands where the session finished.
    void presentPutBack(const PanelModel::WorkspaceLive& offer, const FinishPlace::Anchor& at);
    // The card and the wait overlay, which are drawn with the kit.
    void makeWorkspaceViews();
    void noteRestore(int left);
    void restoreWorkspace();
    void installPowerObservers();
    void authorControl(SessionControl control, bool confirm, ZelkorDid::Actor actor);
    void completeOnboarding();
    // Asks to switch on the accessibility bus (an alert, never a nested
    // loop) and switches it on only on the user's yes.
    void enableWindowTitles();
    void requestCalendar(bool refreshPanel, std::function<void(bool)> completion);
    void refreshCalendarEdge();
    void signOffAndFlushAtQuit();
    void wireStatusItem();
    void wireUpdates();
    // The panel's loaders, its heartbeat's services and the close-out's
    // hooks on it (AppDelegatePanel.cpp).
    void wirePanel();
    void installMainMenu();
    void windowVisibilityChanged(bool visible);
    std::optional<bool> trackOnlyInSessionsPref() const;
    bool signedIn() const;
    std::string todayKey() const;
    // Wraps `body` so that it runs on the delegate only while it exists.
    template <typename Fn>
    auto weakly(Fn body)
    {
        return [weak = weak_from_this(), body = std::move(body)](auto&&... args) {
            using Answer = decltype(body(std::declval<AppDelegate&>(), std::forward<decltype(args)>(args)...));
            auto self = weak.lock();
            if constexpr (std::is_void_v<Answer>) {
                if (self) body(*self, std::forward<decltype(args)>(args)...);
            } else {
                return self ? body(*self, std::forward<decltype(args)>(args)...) : Answer{};
            }
        };
    }

    AppSeams seams_;
    FeatureFlags flags_;

    // ---- The wiring units, in order (app/wiring/): each takes what it
    // needs from the ones before it.
    BackendWiring backendWiring_;
    AccountWiring accountWiring_;
    SensingWiring sensingWiring_;
    SessionWiring sessionWiring_;

    CommitmentsWiring commitmentsWiring_;

    // ---- Coach
    std::shared_ptr<AssistantTurnRequest> assistantTurn_;
    std::unique_ptr<AssistantModel> assistant_;
    std::shared_ptr<ShapingRequests> shaping_;

    // ---- Services not built yet
    StandInFlipTimer flipTimer_;
    StandInSounds sounds_;
    StandInGrowthReader growthReader_;
    StandInOnboarding onboarding_;
    // The coach's card window; a stand-in without a window for now.
    std::unique_ptr<AssistantPanel> coachPanel_;

    // ---- Relevance judgement (the drift monitor will own the two judges)
    std::unique_ptr<WorkspaceTrace> trace_;
    std::unique_ptr<SerialQueue> mainThreadReads_; // where excerpts are read without an accessibility reader
    std::shared_ptr<RemoteJudgement> judging_;
    std::shared_ptr<ForegroundClassifier> classifier_;
    std::shared_ptr<PageJudge> pageJudge_;
    // The shadow score runs on its own queue and logs on another.
    std::unique_ptr<SerialQueue> shadowScoring_;
    std::unique_ptr<SerialQueue> shadowWriter_;
    std::unique_ptr<RelevanceShadow> shadow_;

    // ---- Design kit
    TextScale textScale_;
    Appearance appearance_;

    // ---- Interventions: the plates go before the factory that made them
    std::unique_ptr<LiveOverlayPanelFactory> overlayPlates_;
    std::unique_ptr<BlockOverlay> blockOverlay_;

    // ---- Workspaces: the store, the rules, the work queues and the
    // browser control before the coordinator that uses them
    std::unique_ptr<WorkspaceRecipeStore> workspaceStore_;
    std::unique_ptr<WorkspaceResolverRules> workspaceRules_;
    std::unique_ptr<SerialQueue> ownWorkspaceWork_; // none when the seams bring one
    std::unique_ptr<SerialQueue> catalogReads_;     // likewise
    std::unique_ptr<BrowserAutomation> browserAutomation_;
    std::shared_ptr<WorkspaceLaunchCoordinator> workspaceCoordinator_;
    std::unique_ptr<DynamicWorkspaceController> workspaceDynamic_;
    std::optional<WorkspaceStart> workspaceStart_;
    TimerHandle workspaceNoteTimer_; // a member: dies with the delegate, so its work may capture `this`

    // The card that offers to put the computer back where a session ended.
    std::shared_ptr<FloatingCardHost> putBackCard_; // shared: destroyed where its type is known
    std::unique_ptr<WorkspaceWaitOverlay> workspaceWait_;

    // ---- Drift monitor: after what it is built on, so it goes first
    std::shared_ptr<DriftMonitor> driftMonitor_;
    std::shared_ptr<PanelLoaders> panelLoaders_;

    // ---- Main window
    PanelModel panelModel_;
    std::unique_ptr<OnboardingWiring> onboardingWiring_;
    AssistantActions assistantActions_;
    std::unique_ptr<SessionChangeHub> hub_;
    std::unique_ptr<PanelWindow> window_; // made on first show

    // ---- Status item, updates and the summon gesture
    StatusMenu statusMenu_;
    std::unique_ptr<UnavailableUpdateFramework> noUpdateFramework_;
    std::unique_ptr<AppUpdater> updater_;
    std::unique_ptr<UpdateChecker> updateChecker_;
    std::unique_ptr<SummonHotkey> hotkey_;

    // ---- Plain state
    std::int64_t driftsToday_ = 0;
    std::string driftsDayKey_;
    bool lastAXTrusted_ = true;
    std::optional<WallTime> nextCalendarBoundary_;
    std::optional<WallTime> nextCalendarBusyUntil_;
    bool hotkeyEnabled_ = true;
    SummonGesture hotkeyGesture_ = SummonGesture::control;
    std::optional<std::string> statusSessionId_; // the live session last written to the log
    bool launched_ = false;
    bool recoveryAwaitsReader_ = false; // the launch's put-back offer waits for the first session read
    bool terminated_ = false;

    Subscription willSleep_, didWake_, locked_, unlocked_;
    Subscription calendarChanged_;
    TimerHandle flushTimer_; // a member: dies with the delegate, so its work may capture `this`
    TimerHandle barTick_;    // likewise
    std::unique_ptr<ServiceReach> serviceReach_; // made at launch
    std::optional<Seconds> barTickInterval_;
    std::optional<std::tuple<DMark::State, bool, bool>> shownIcon_; // state, dark, muted
    bool updaterRunning_ = false;
    bool toldNoTray_ = false;
};
