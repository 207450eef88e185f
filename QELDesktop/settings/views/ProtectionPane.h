#pragma once

#include "platform/Signal.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QWidget>

class AlwaysAllowedGroup;
class PanelModel;
class SettingsGroupsView;

// The Protection tab: detection, tracking, enforcement, the always-allowed
// list, setup and notifications. Every switch shows the status snapshot and
// acts through its panel slot, so it follows the next snapshot rather than
// the click. Main thread; the subscription ends with the view.
class ProtectionPane final : public QWidget {
    Q_OBJECT
public:
    ProtectionPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    SettingsGroupsView* above() const { return above_; }
    SettingsGroupsView* below() const { return below_; }
    AlwaysAllowedGroup* alwaysAllowed() const { return always_; }
    void render();

private:
    void pressed(const std::string& rowId, const std::string& buttonId);
    void toggled(const std::string& rowId, bool on);

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsGroupsView* above_;
    AlwaysAllowedGroup* always_;
    SettingsGroupsView* below_;
    Subscription changed_;
};
