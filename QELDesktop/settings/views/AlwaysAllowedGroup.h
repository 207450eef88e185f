#pragma once

#include "platform/WeakGuard.h"
#include "settings/views/SettingsLook.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QWidget>

class PanelModel;
class SettingsGroupsView;

// The always-allowed list: loads each time it is shown, removes an entry
// at once and reloads only when the server refuses. Late answers write
// nothing once the view is gone. Main thread.
class AlwaysAllowedGroup final : public QWidget {
    Q_OBJECT
public:
    AlwaysAllowedGroup(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    const SettingsLook::AlwaysAllowed& state() const { return state_; }
    SettingsGroupsView* view() const { return view_; }
    void load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void remove(const std::string& subject);
    void render();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsLook::AlwaysAllowed state_;
    SettingsGroupsView* view_;
    LifetimeToken lifetime_; // last
};
