/*
 * Lays out the devices tab from PairingFlow's state and the copied-link flag. The flow exists only
 * when both the clock and queue hooks are present; without it, render() uses a default State and
 * the pair button does nothing. Showing the pane starts the flow, hiding stops it, and the flow's
 * changed hook redraws the pane.
 */
#include "settings/views/DevicesPane.h"

#include "panel/PanelModel.h"
#include "settings/views/SettingsGroupsView.h"
#include "settings/views/SettingsLook.h"

#include <QVBoxLayout>

DevicesPane::DevicesPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
    , view_(new SettingsGroupsView({.pressed = [this](const std::string& row, const std::string& button) { pressed(row, button); }}, this))
{
    setObjectName("devicesPane");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    PairingFlow::Hooks flowHooks;
    // The flow dies with the pane, so its hooks may reach the pane.
    flowHooks.changed = [this] { render(); };
    flowHooks.refreshPresence = [this] { model_.refreshPresence(); };
    flowHooks.paired = [this] {
        hooks_.playCue("tap");
        model_.setPhoneEverSeen(true);
    };
    // Both hooks are checked because the flow is built from what they point to.
    if (hooks_.clock && hooks_.queue) flow_ = std::make_unique<PairingFlow>(*hooks_.clock, *hooks_.queue, model_.settings, std::move(flowHooks));
    render();
}

DevicesPane::~DevicesPane() = default;

void DevicesPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (flow_) flow_->start();
}

void DevicesPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (flow_) flow_->stop();
}

void DevicesPane::pressed(const std::string& rowId, const std::string& buttonId)
{
    if (rowId == "pair" && buttonId == "code" && flow_) return flow_->generate();
    if (rowId == "phoneApp" && buttonId == "copy") {
        hooks_.copyText(hooks_.phoneAppAddress);
        // Nothing resets this flag, so the copied look stays for the life of the pane.
        appLinkCopied_ = true;
        render();
    }
}

void DevicesPane::render()
{
    // A default-constructed State stands in when no flow exists.
    view_->render(SettingsLook::devices(flow_ ? flow_->state() : PairingFlow::State{}, appLinkCopied_, hooks_.phoneAppAddress, hooks_.locale));
}
