#pragma once

#include "platform/Clock.h"
#include "platform/Signal.h"
#include "records/SessionView.h"

#include <optional>

#include <QWidget>

class PanelModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The main window's root: the dashboard when signed in with onboarding
// finished, else the onboarding flow, decided from the panel model alone
// and again on each of its changes. Until those screens exist it shows
// stand-ins: a sign-in with an e-mailed code over the onboarding actions,
// and the snapshot's lines with the update row. Outside text is plain.
class ZelkorRoot final : public QWidget {
    Q_OBJECT
public:
    ZelkorRoot(PanelModel& model, const Clock& clock, QWidget* parent = nullptr);

    bool showsDashboard() const;
    // The live session's clock line at `now`, from the status item's own
    // snapshot, so that the window and the tray read the same minute.
    void showSessionClock(const std::optional<SessionView::Active>& live, WallTime now);

private:
    void render();
    void renderDashboard();
    QWidget* makeSignIn();
    QWidget* makeDashboard();

    PanelModel& model_;
    const Clock& clock_;
    QStackedWidget* pages_ = nullptr;
    QWidget* signIn_ = nullptr;
    QWidget* dashboard_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* sendCode_ = nullptr;
    QPushButton* verify_ = nullptr;
    QPushButton* continue_ = nullptr;
    QLabel* signInMessage_ = nullptr;
    QLabel* signInService_ = nullptr;
    QLabel* account_ = nullptr;
    QLabel* sessionLine_ = nullptr;
    QLabel* clockLine_ = nullptr;
    QLabel* serviceLine_ = nullptr;
    QPushButton* updateRow_ = nullptr;
    Subscription changed_;
};
