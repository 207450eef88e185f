#pragma once

#include "app/AppSeams.h"
#include "app/StandInOnboarding.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CloseOutWiring.h"
#include "app/wiring/CoachPanelWiring.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/FlipWiring.h"
#include "app/wiring/GrowthWiring.h"
#include "app/wiring/InterventionsWiring.h"
#include "app/wiring/JudgementWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/OnboardingWiring.h"
#include "app/wiring/PanelWiring.h"
#include "app/wiring/PutBackWiring.h"
#include "app/wiring/RemoteJudgementWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/SettingsWiring.h"
#include "app/wiring/ShellHooks.h"
#include "app/wiring/SoundWiring.h"
#include "app/wiring/StartSheetWiring.h"
#include "app/wiring/StatusWiring.h"
#include "app/wiring/WorkspaceSessionWiring.h"
#include "app/wiring/WorkspaceStartWiring.h"
#include "app/wiring/WorkspaceWiring.h"
#include "app/wiring/WorkspaceWritesWiring.h"
#include "coach/AssistantActions.h"
#include "judgement/Distractor.h"
#include "panel/PanelModel.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "store/FeatureFlags.h"
#include <string>

// The one composition root: makes the wiring units in order on its seams,
// each owning its subsystem's services and taking from the units before it;
// runs the launch steps, in which each unit sets its hooks; destroys the
// units in reverse. Main thread; made with std::make_shared, its callbacks
// hold it weakly. A new service goes in its subsystem's unit (app/wiring/).
class AppDelegate final : public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr Seconds kHousekeeping{60.0};
    static constexpr Seconds kQuitWait{2.5};

    explicit AppDelegate(AppSeams seams);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ---- Lifecycle (launch in AppDelegate.cpp, the rest in AppDelegateLifecycle.cpp)
    void applicationDidFinishLaunching();
    // After the event loop: stops sensing, waits briefly for the last upload and sign-off.
    void applicationWillTerminate();
    void applicationShouldHandleReopen() { showWindow(); } // a second launch asked this copy to come forward
    void showWindow();
    void togglePause();
    // The one switch of the background services for the signed-in and
    // paused state, and the tracker's part: always, or only in a session.
    void updateTracking();
    void applyTrackingScope();
    // The 60 s housekeeping tick and the wake handler.
    void housekeepingTick();
    void didWake();
    void refreshStatusIcon() { statusWiring_.refreshStatusIcon(); }
    MacStatus makeStatus() { return statusWiring_.makeStatus(); }
    TokenProvider tokenProvider() { return backendWiring_.tokenProvider(); } // the readers' and the realtime channel's
    // Whether the focused page mentions the work; false without the
    // accessibility reader or once the delegate is gone.
    Distractor::PageMentions pageMentions();

    // ---- Read by tests and the views
    PanelModel& panelModel() { return panelModel_; }
    const AssistantActions& assistantActions() const { return assistantActions_; }
    SessionStore& store() { return *backendWiring_.store; }
    AccountService& account() { return *accountWiring_.account; }
    PresenceBeat& presence() { return *accountWiring_.presence; }
    ActivityTracker& tracker() { return sensingWiring_.tracker(); }
    WindowText* windowText() { return sensingWiring_.windowText.get(); }
    SessionReader& sessionReader() { return *sessionWiring_.sessionReader; }
    FinishRoad& finishRoad() { return *sessionWiring_.finishRoad; }
    AssistantModel& assistant() { return *coachWiring_.assistant; }
    AssistantPanel& coachPanel() { return *coachWiring_.panel; }
    PageJudge& pageJudge() { return *judgementWiring_.pageJudge; }
    KitWiring& kit() { return kitWiring_; }
    OnboardingWiring& onboardingWiring() { return onboardingWiring_; }
    DriftMonitor& driftMonitor() { return *driftWiring_.monitor; }
    const DriftWiring& drift() const { return driftWiring_; }
    WorkspaceWiring& workspaces() { return workspaceWiring_; }
    PanelWindow* window() { return panelWiring_.window.get(); }
    StatusWiring& status() { return statusWiring_; }
    SettingsWiring& settings() { return settingsWiring_; }
    bool soundEnabled() const { return soundWiring_.sfx.enabled; }

    // What launch has done, step by step, for the call-log tests.
    std::function<void(const std::string& step)> onStep;

private:
    void step(const char* name);
    // One step of the tick or wake: runs `body` only while the delegate lives.
    template <typename Body>
    static void runStep(const std::weak_ptr<AppDelegate>& weak, const char* name, Body body);
    void fillShell();
    void installPowerObservers();

    AppSeams seams_;
    FeatureFlags flags_;
    ShellHooks shell_; // what the units ask of the shell; filled first at launch
    // What every unit fills its part of, and the stand-ins: before the units.
    PanelModel panelModel_;
    AssistantActions assistantActions_;
    SoundWiring soundWiring_;
    StandInOnboarding onboarding_;

    // ---- The wiring units, in order (app/wiring/), each taking from those before it
    BackendWiring backendWiring_;
    AccountWiring accountWiring_;
    GrowthWiring growthWiring_;
    SensingWiring sensingWiring_;
    SessionWiring sessionWiring_;
    CommitmentsWiring commitmentsWiring_;
    CoachWiring coachWiring_;
    JudgementWiring judgementWiring_;
    KitWiring kitWiring_;
    OnboardingWiring onboardingWiring_;
    InterventionsWiring interventionsWiring_;
    DriftWiring driftWiring_;
    FlipWiring flipWiring_;
    RemoteJudgementWiring remoteJudgementWiring_;
    WorkspaceWiring workspaceWiring_;
    PutBackWiring putBackWiring_;
    WorkspaceStartWiring workspaceStartWiring_;
    WorkspaceSessionWiring workspaceSessionWiring_;
    WorkspaceWritesWiring workspaceWritesWiring_;
    StartSheetWiring startSheetWiring_;
    PanelWiring panelWiring_;
    StatusWiring statusWiring_;
    SettingsWiring settingsWiring_;
    CloseOutWiring closeOutWiring_;
    CoachPanelWiring coachPanelWiring_;

    bool launched_ = false, terminated_ = false;
    Subscription willSleep_, didWake_, locked_, unlocked_;
    TimerHandle flushTimer_; // a member: dies with the delegate, so its work may capture `this`
};
