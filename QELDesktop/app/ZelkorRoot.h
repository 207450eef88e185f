#pragma once

#include "panel/ZelkorDashboard.h"
#include "platform/Clock.h"
#include "platform/Signal.h"
#include "records/SessionView.h"

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

class PanelModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The main window's root: the dashboard when signed in with onboarding
// finished, else the onboarding flow, decided from the panel model alone
// and again on each of its changes. The dashboard is made by the maker the
// composition root hands over, each time it is placed, and destroyed when
// it leaves (its drafts start afresh after a sign-out). Until onboarding's
// screens exist it shows a stand-in sign-in with an e-mailed code over the
// onboarding actions. Outside text is plain.
class ZelkorRoot final : public QWidget {
    Q_OBJECT
public:
    ZelkorRoot(PanelModel& model, const Clock& clock, QWidget* parent = nullptr);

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
    QWidget* makeSignIn();

    PanelModel& model_;
    const Clock& clock_;
    QStackedWidget* pages_ = nullptr;
    QWidget* signIn_ = nullptr;
    QWidget* dashboardPage_ = nullptr;
    QPointer<ZelkorDashboard> dashboard_;
    DashboardMaker makeDashboard_;
    QLineEdit* email_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* sendCode_ = nullptr;
    QPushButton* verify_ = nullptr;
    QPushButton* continue_ = nullptr;
    QLabel* signInMessage_ = nullptr;
    QLabel* signInService_ = nullptr;
    Subscription changed_;
};
