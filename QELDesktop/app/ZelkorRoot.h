#pragma once

#include "onboarding/views/OnboardingFlow.h"
#include "panel/ZelkorDashboard.h"
#include "platform/Clock.h"
#include "platform/Signal.h"
#include "records/SessionView.h"

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

class Appearance;
class BrowserGrantCache;
class MainQueue;
class OnboardingFlowModel;
class PanelModel;
class PanelOnboardingHost;
class QLabel;
class QStackedWidget;
class TextScale;

// The main window's root: the dashboard when signed in with onboarding
// finished, else the onboarding flow, decided from the panel model alone
// and again on each of its changes. The dashboard is made by the maker the
// composition root hands over, each time it is placed, and destroyed when
// it leaves (its drafts start afresh after a sign-out). Each switch to the
// flow makes a new one, so a run starts on its first screen. Outside text
// is plain.
class ZelkorRoot final : public QWidget {
    Q_OBJECT
public:
    // What the onboarding flow is made with; until it is handed over the
    // flow's page stays empty.
    struct Onboarding {
        MainQueue& queue;
        TextScale& scale;
        Appearance& appearance;
        const BrowserGrantCache& browserGrant;
        OnboardingFlow::Links links;
    };

    ZelkorRoot(PanelModel& model, const Clock& clock, QWidget* parent = nullptr);
    ~ZelkorRoot() override;

    void setOnboarding(Onboarding onboarding);
    // The flow on screen now, if any.
    OnboardingFlowModel* onboardingFlow() const { return flowModel_.get(); }

    using DashboardMaker = std::function<ZelkorDashboard*(QWidget* parent)>;

    bool showsDashboard() const;
    void setDashboardMaker(DashboardMaker make);
    ZelkorDashboard* dashboard() const { return dashboard_; }
    // The main menu's New Commitment, for the dashboard when it shows.
    void newCommitment();
    // The live session's clock line at `now`, from the status item's own
    // snapshot, so that the window and the tray read the same minute.
    void showSessionClock(const std::optional<SessionView::Active>& live, WallTime now);

private:
    void render();
    void showFlow();
    void dropFlow();

    PanelModel& model_;
    const Clock& clock_;
    QStackedWidget* pages_ = nullptr;
    QLabel* signInService_ = nullptr;
    QWidget* noFlow_ = nullptr;
    QWidget* flow_ = nullptr;
    QWidget* dashboardPage_ = nullptr;
    QPointer<ZelkorDashboard> dashboard_;
    DashboardMaker makeDashboard_;
    std::optional<Onboarding> onboarding_;
    std::unique_ptr<PanelOnboardingHost> flowHost_;
    std::shared_ptr<OnboardingFlowModel> flowModel_;
    Subscription changed_;
};
