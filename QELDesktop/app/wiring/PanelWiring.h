#pragma once

#include "app/wiring/TodayWiring.h"
#include "app/wiring/UnitGuard.h"
#include "panel/PanelLoaders.h"
#include "panel/PanelModel.h"
#include "panel/StartSheetHooks.h"
#include "session/SessionChangeHub.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;
struct DashboardHosted;

struct AppSeams;
class AccountWiring;
class BackendWiring;
class CommitmentsWiring;
class DriftWiring;
class FeatureFlags;
class PanelWindow;
class PutBackWiring;
class SensingWiring;
class SessionWiring;
class StandInOnboarding;
class WorkspaceWiring;
class KitWiring;
class OnboardingWiring;
struct ShellHooks;

// The main window: its model's loaders and the services its heartbeat
// asks, the session-change hub that keeps the model in step with the live
// session, the window itself (made on first show) with its menu, and the
// main window's own slots. Main thread; every hook holds this unit weakly.
class PanelWiring final : public SessionChangeHub::AppDelegate {
public:
    struct Parts {
        BackendWiring& backend;
        AccountWiring& account;
        SensingWiring& sensing;
        SessionWiring& sessions;
        CommitmentsWiring& commitments;
        KitWiring& kit;
        OnboardingWiring& onboardingFlow;
        DriftWiring& drift;
        WorkspaceWiring& workspaces;
        PutBackWiring& putBack;
        SessionChangeHub::FlipTimerController& flipTimer;
        StandInOnboarding& onboarding;
        PanelModel& panelModel;
        ShellHooks& shell;
    };

    PanelWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts);
    ~PanelWiring() override;
    PanelWiring(const PanelWiring&) = delete;
    PanelWiring& operator=(const PanelWiring&) = delete;

    // Asked by a later unit each time the window is shown.
    std::function<void()> onShown;
    // The maker of the dashboard's start sheet, given by the delegate
    // before launch; none leaves the sheet's place empty.
    std::function<QWidget*(StartSheetHooks)> startSheetMaker;
    // The settings section's pane maker around the others'; set by the
    // settings unit.
    std::function<TodayWiring::PaneMaker(TodayWiring::PaneMaker)> settingsPane;
    // The help and profile cards, set by the settings unit.
    std::function<void(DashboardHosted&)> settingsCards;

    // Launch, in order: each read of the session runs the hub (and lets a
    // put-back offer held for it go); the loaders, the stored display
    // preferences, the one-time reveals.
    void wireSessionReader();
    void wireLoaders();
    void applyDisplayPrefs();
    void wireReveals();
    void fillActions();

    // Makes the window on first use and shows it; the delegate's
    // showWindow() comes here.
    void present(const std::string& activationToken = {});
    void showSettings(std::optional<SettingsTab> tab);
    // Whether the main window shows its one-time summon reveal.
    void refreshSummonReveal();

    // The drift episodes of a window, and the close-out's recap data of a
    // session over its window; both answer once, on the main queue.
    void driftsIn(std::optional<WallTime> from, std::optional<WallTime> to, std::function<void(PanelLoaders::DriftSummary)> completion);
    void loadRecapData(const SessionView::Active& active, const std::vector<std::string>& driftSubjects, double windowStartMs, double windowEndMs,
        std::function<void(PanelLoaders::RecapData)> completion);

    // SessionChangeHub::AppDelegate
    void closeTidyUpHintIfSessionEnded() override;
    void noteGuidedIfNew() override;
    void armDueReminders(bool force) override;
    void pickupsSessionChanged() override;
    void refreshStatusIcon() override;

    std::shared_ptr<PanelLoaders> loaders; // made at launch
    const std::unique_ptr<SessionChangeHub> hub;
    std::unique_ptr<PanelWindow> window; // made on first show

private:
    void installMainMenu();
    void windowVisibilityChanged(bool visible);

    AppSeams& seams_;
    const FeatureFlags& flags_;
    Parts parts_;
    bool toldNoTray_ = false;
    UnitGuard guard_; // last: its callbacks stop first
};
