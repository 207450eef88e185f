#pragma once

#include "panel/SettingsTab.h"
#include "platform/Signal.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class PanelModel;
class QHBoxLayout;
class QVBoxLayout;

// The panes of one tab, top to bottom, each made afresh for the tab. The
// account pane shows only while signed in. Tabs whose panes are not built
// here show nothing. Main thread.
class SettingsTabView final : public QWidget {
    Q_OBJECT
public:
    SettingsTabView(PanelModel& model, SettingsTab tab, const SettingsPaneHooks& hooks, QWidget* parent = nullptr);
};

// The settings section: the strip of tab chips (one row when it fits,
// otherwise the first three over the rest) over the selected tab's panes,
// at most round(560 × s) wide. It asks the panel model to refresh the
// account preferences once each time it comes on screen. Switching tabs
// builds the new tab's panes afresh. Main thread; the subscription ends
// with the view.
class SettingsSection final : public QWidget {
    Q_OBJECT
public:
    SettingsSection(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    SettingsTabView* tabView() const { return tabView_; }
    // The strip as drawn, row by row.
    std::vector<std::vector<SettingsTab>> stripRows() const { return shownRows_; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void renderStrip();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    QVBoxLayout* column_;
    QPointer<QWidget> strip_;
    QPointer<SettingsTabView> tabView_;
    std::optional<SettingsTab> shownTab_;
    bool shownSignedIn_ = false;
    std::vector<std::vector<SettingsTab>> shownRows_;
    std::optional<SettingsTab> stripSelection_;
    Subscription changed_;
};
