#pragma once

#include "platform/Signal.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QWidget>

class PanelModel;
class SettingsGroupsView;

// The everyday switches: sounds, where the session clock shows, opening at
// login, quitting, and the summon gesture with its picker. Switches follow
// the status snapshot; the login switch shows the system's answer at once.
// Main thread; the subscription ends with the view.
class GeneralPane final : public QWidget {
    Q_OBJECT
public:
    GeneralPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    SettingsGroupsView* view() const { return view_; }
    void render();

private:
    void toggled(const std::string& rowId, bool on);

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsGroupsView* view_;
    Subscription changed_;
};
