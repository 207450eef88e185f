#pragma once

#include "onboarding/views/OnboardingFlow.h"
#include "platform/Clock.h"
#include "platform/Signal.h"
#include "records/SessionView.h"

#include <memory>
#include <optional>

#include <QWidget>

class Appearance;
class BrowserGrantCache;
class MainQueue;
class OnboardingFlowModel;
class PanelModel;
class PanelOnboardingHost;
class QLabel;
class QPushButton;
class QStackedWidget;
class TextScale;

// The main window's root: the dashboard when signed in with onboarding
// finished, else the onboarding flow, decided from the panel model alone
// and again on each of its changes. Each switch to the flow makes a new
// one, so a run starts on its first screen. Until the dashboard exists it
// shows a stand-in: the snapshot's lines with the update row. Outside text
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

    bool showsDashboard() const;
    // The live session's clock line at `now`, from the status item's own
    // snapshot, so that the window and the tray read the same minute.
    void showSessionClock(const std::optional<SessionView::Active>& live, WallTime now);

private:
    void render();
    void renderDashboard();
    void showFlow();
    void dropFlow();
    QWidget* makeDashboard();

    PanelModel& model_;
    const Clock& clock_;
    QStackedWidget* pages_ = nullptr;
    QLabel* signInService_ = nullptr;
    QWidget* noFlow_ = nullptr;
    QWidget* flow_ = nullptr;
    QWidget* dashboard_ = nullptr;
    std::optional<Onboarding> onboarding_;
    std::unique_ptr<PanelOnboardingHost> flowHost_;
    std::shared_ptr<OnboardingFlowModel> flowModel_;
    QLabel* account_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* detail_ = nullptr;
    QLabel* sessionLine_ = nullptr;
    QLabel* clockLine_ = nullptr;
    QLabel* serviceLine_ = nullptr;
    QPushButton* updateRow_ = nullptr;
    Subscription changed_;
};
