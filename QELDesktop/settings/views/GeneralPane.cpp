/*
 * Maps the model's status snapshot and a few hooks onto the general settings layout, and sends
 * presses, toggles and picks back to model_.actions or the hooks. Each model change redraws the
 * pane through the subscription. An action is called only when it is set, so its control does
 * nothing when the action is missing.
 */
#include "settings/views/GeneralPane.h"

#include "panel/PanelModel.h"
#include "settings/views/SettingsGroupsView.h"

#include <QVBoxLayout>

GeneralPane::GeneralPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
{
    setObjectName("generalPane");
    view_ = new SettingsGroupsView({
                                       .pressed =
                                           [this](const std::string&, const std::string& button) {
                                               auto& a = model_.actions;
                                               // The two checks are independent; a press runs
                                               // whichever action matches its button id.
                                               if (button == "quit" && a.quit) a.quit();
                                               if (button == "trySummon" && a.trySummon) a.trySummon();
                                           },
                                       .toggled = [this](const std::string& row, bool on) { toggled(row, on); },
                                       .picked =
                                           [this](const std::string& row, int index) {
                                               // Any picker row other than placement is treated as
                                               // the summon gesture picker.
                                               if (row == "placement") return hooks_.setPlacement(index);
                                               // Negative or past-the-end indices are dropped. A
                                               // valid index picks from kAllSummonGestures in
                                               // order, so index 0 is its first entry.
                                               if (index < 0 || index >= static_cast<int>(kAllSummonGestures.size())) return;
                                               if (model_.actions.setSummonGesture) model_.actions.setSummonGesture(kAllSummonGestures[static_cast<std::size_t>(index)]);
                                           },
                                   },
        this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    render();
    changed_ = model_.changed.subscribe([this] { render(); });
}

void GeneralPane::render()
{
    const MacStatus& status = model_.status();
    // placement is nullopt when its hook is absent. Claimants are looked up only while the hotkey
    // is enabled; otherwise an empty list is passed.
    view_->render(SettingsLook::general(status, {.loginItemAvailable = hooks_.loginItemAvailable(),
                                                    .openAtLogin = model_.openAtLogin(),
                                                    .placement = hooks_.placement ? std::optional<int>(hooks_.placement()) : std::nullopt,
                                                    .claimants = status.hotkeyEnabled ? hooks_.gestureClaimants(status.summonGesture)
                                                                                      : std::vector<std::string>{}}));
}

void GeneralPane::toggled(const std::string& rowId, bool on)
{
    auto& a = model_.actions;
    if (rowId == "setSound" && a.setSound) return a.setSound(on);
    if (rowId == "setHotkey" && a.setHotkey) return a.setHotkey(on);
    // The model stores the value setLoginItem returns, not the one asked for, so a refused change
    // shows the real state.
    if (rowId == "openAtLogin") model_.setOpenAtLogin(hooks_.setLoginItem(on));
}
