#pragma once

#include "platform/WeakGuard.h"
#include "settings/views/SettingsLook.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QWidget>

class PanelModel;
class SettingsGroupsView;

// The people holding a witness link: loads each time it is shown, sends a
// link again, stops one at once (reloading when the server refuses) and
// keeps the panel model's witness count in step with what it read. A read
// that fails keeps the count. Late answers touch no view that is gone.
// Main thread.
class WitnessesPane final : public QWidget {
    Q_OBJECT
public:
    WitnessesPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    const SettingsLook::Witnesses& state() const { return state_; }
    SettingsGroupsView* view() const { return view_; }
    void load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pressed(const std::string& rowId, const std::string& buttonId);
    void render();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsLook::Witnesses state_;
    SettingsGroupsView* view_;
    LifetimeToken lifetime_; // last
};
