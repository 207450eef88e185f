#pragma once

#include "platform/WeakGuard.h"
#include "settings/views/SettingsLook.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QWidget>

class PanelModel;
class SettingsGroupsView;

// The connections tab's calendar pane: reads calendar access each time it
// is shown, asks for it ("Asking…" until the answer), and after a refusal
// offers the desktop's way to grant it. Late answers touch no pane that is
// gone. Main thread.
class ContextPane final : public QWidget {
    Q_OBJECT
public:
    ContextPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    const SettingsLook::Context& state() const { return state_; }
    SettingsGroupsView* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pressed(const std::string& rowId, const std::string& buttonId);
    void render();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsLook::Context state_;
    SettingsGroupsView* view_;
    LifetimeToken lifetime_; // last
};
