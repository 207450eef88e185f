#pragma once

#include "platform/WeakGuard.h"
#include "settings/views/SettingsLook.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QWidget>

class PanelModel;
class SettingsGroupsView;

// Starting over on this machine (after a confirmation) and deleting the
// account, armed by a button and confirmed by typing DELETE. Its values
// live while it is on screen; a late deletion answer touches no pane that
// is gone. Main thread.
class DangerPane final : public QWidget {
    Q_OBJECT
public:
    DangerPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    const SettingsLook::Danger& state() const { return state_; }
    SettingsGroupsView* view() const { return view_; }

private:
    void pressed(const std::string& buttonId);
    void startOver();
    void deleteForever();
    void render();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsLook::Danger state_;
    SettingsGroupsView* view_;
    LifetimeToken lifetime_; // last
};
