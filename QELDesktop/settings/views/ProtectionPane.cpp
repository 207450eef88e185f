/*
 * Builds the Protection tab as three stacked parts: two settings group views and, between them,
 * the always-allowed group. render asks SettingsLook for the groups from the model's current
 * status and redraws them, once at construction and again on every model change. Presses and
 * toggles from both group views share the same handlers, which map row and button ids to the
 * panel's action slots. Any id without a match, or whose slot is empty, does nothing.
 */
#include "settings/views/ProtectionPane.h"

#include "panel/PanelModel.h"
#include "settings/views/AlwaysAllowedGroup.h"
#include "settings/views/SettingsGroupsView.h"

#include <QVBoxLayout>

namespace {
constexpr const char* kNotificationSettingsAnchor = "com.apple.preference.notifications";
}

ProtectionPane::ProtectionPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
{
    setObjectName("protectionPane");
    const SettingsGroupsView::Handlers handlers{
        .pressed = [this](const std::string& row, const std::string& button) { pressed(row, button); },
        .toggled = [this](const std::string& row, bool on) { toggled(row, on); },
    };
    above_ = new SettingsGroupsView(handlers, this);
    always_ = new AlwaysAllowedGroup(model_, hooks_, this);
    below_ = new SettingsGroupsView(handlers, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(above_);
    column->addWidget(always_);
    column->addWidget(below_);
    render();
    changed_ = model_.changed.subscribe([this] { render(); });
}

void ProtectionPane::render()
{
    // The look is told whether the system-settings hook exists, so it can decide whether the
    // notification settings button is offered.
    const auto look = SettingsLook::protection(model_.status(), {.canOpenNotificationSettings = static_cast<bool>(hooks_.openSystemSettings)});
    above_->render(look.above);
    below_->render(look.below);
}

void ProtectionPane::pressed(const std::string& rowId, const std::string& buttonId)
{
    auto& a = model_.actions;
    // Each id runs its action only when that slot is set. For example, "togglePause" with an empty
    // togglePause slot falls through and nothing happens.
    if (buttonId == "enableDetection" && a.enableDetection) return a.enableDetection();
    if (buttonId == "togglePause" && a.togglePause) return a.togglePause();
    if (buttonId == "openNotificationSettings" && hooks_.openSystemSettings) {
        // The press cue plays before the settings open, and only on this path.
        hooks_.playCue("press");
        hooks_.openSystemSettings(kNotificationSettingsAnchor);
    }
    (void)rowId;
}

void ProtectionPane::toggled(const std::string& rowId, bool on)
{
    auto& a = model_.actions;
    // The row id selects a slot by address. For example, "setBlocking" with on = true calls
    // setBlocking(true), while an unknown id leaves slot null and nothing is called.
    const std::function<void(bool)>* slot = nullptr;
    if (rowId == "setTrackScope") slot = &a.setTrackScope;
    if (rowId == "setReadWindowText") slot = &a.setReadWindowText;
    if (rowId == "setBlocking") slot = &a.setBlocking;
    if (rowId == "setWorkspace") slot = &a.setWorkspace;
    if (rowId == "setNotifications") slot = &a.setNotifications;
    if (slot && *slot) (*slot)(on);
}
