#pragma once

#include "app/MainMenu.h"
#include "platform/Signal.h"

#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>

class Clock;
class PanelModel;
class UserDefaults;
class ZelkorRoot;
class ZelkorToolbar;

// The main window, made once and kept for the process: closing only hides
// it, and the next show brings the same window back. It sizes itself once
// per installation (later runs restore the saved frame), titles itself by
// the model's section, has a toolbar only when signed in and not
// onboarding, carries the menu bar, and reports its visibility, occlusion
// and key state to the model. Main thread.
class PanelWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kDefaultSizeKey = "ZelkorMainWindowDefaultSize.v7";
    static constexpr const char* kFrameKey = "ZelkorMainWindow";
    static constexpr int kMinWidth = 900;
    static constexpr int kMinHeight = 620;

    PanelWindow(PanelModel& model, UserDefaults& defaults, const Clock& clock, QWidget* parent = nullptr);
    ~PanelWindow() override;

    // Called with true when show() brings up a window that was hidden, and
    // with false when the window closes.
    std::function<void(bool)> onVisibilityChange;

    // Brings the window up and to the front. An activation token (from a
    // notification's action the user clicked) lets it past the window
    // manager's focus-stealing prevention.
    void showWindow(const std::string& activationToken = {});
    // Builds the menu bar; once.
    void installMenu(const MainMenu::Actions& actions, bool dayDump, std::function<void()> quit);

    ZelkorToolbar& toolbarController() { return *toolbar_; }
    bool hasToolbar() const;
    ZelkorRoot& root() { return *root_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFirstSize();
    void followSection();
    void followChrome();
    void reportFront();
    void saveFrame();
    MainMenu::Standard standardCommands(std::function<void()> quit);

    PanelModel& model_;
    UserDefaults& defaults_;
    ZelkorToolbar* toolbar_ = nullptr;
    ZelkorRoot* root_ = nullptr;
    bool menuInstalled_ = false;
    std::optional<int> lastSection_;
    std::optional<bool> lastChrome_;
    Subscription modelChanged_;
    QMetaObject::Connection appState_;
};
