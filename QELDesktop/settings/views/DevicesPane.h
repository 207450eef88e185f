#pragma once

#include "settings/PairingFlow.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QWidget>
#include <memory>

class PanelModel;
class SettingsGroupsView;

// The connections tab's first pane: pairs a phone by a short-lived code,
// offers the phone app by a QR code and a copy link, and lists the
// devices on the account. The pairing runs while the pane is on screen
// (its tick stops when hidden and dies with the pane); late answers touch
// no pane that is gone, while the model's phone flag still follows a
// pairing. Pairing needs the hooks' queue and clock. Main thread.
class DevicesPane final : public QWidget {
    Q_OBJECT
public:
    DevicesPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    ~DevicesPane() override;
    // None without the hooks' queue and clock.
    const PairingFlow* flow() const { return flow_.get(); }
    SettingsGroupsView* view() const { return view_; }
    bool appLinkCopied() const { return appLinkCopied_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pressed(const std::string& rowId, const std::string& buttonId);
    void render();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsGroupsView* view_;
    bool appLinkCopied_ = false;
    std::unique_ptr<PairingFlow> flow_;
};
