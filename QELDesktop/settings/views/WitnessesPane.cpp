/*
 * Shows the witness rows in one SettingsGroupsView group built from state_ and routes its button
 * presses by row and button id. The constructor draws the state as it stands; each show reads the
 * list again. Answers from the backend come back through lifetime_ guards and are folded in by
 * SettingsLook.
 */
#include "settings/views/WitnessesPane.h"

#include "panel/PanelModel.h"
#include "settings/views/SettingsGroupsView.h"

#include <QVBoxLayout>

WitnessesPane::WitnessesPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
    , view_(new SettingsGroupsView({.pressed = [this](const std::string& row, const std::string& button) { pressed(row, button); }}, this))
{
    setObjectName("witnessesPane");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    render();
}

void WitnessesPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void WitnessesPane::load()
{
    // Without a list action nothing is read, and the pane keeps whatever rows it already holds.
    if (!model_.actions.witnessList) return;
    auto show = lifetime_.guard([this](std::optional<std::vector<SupabaseClient::WitnessLinkRow>> rows) {
        SettingsLook::witnessesRead(state_, std::move(rows));
        render();
    });
    // The count follows a list that was read even when the pane is gone.
    model_.actions.witnessList([&model = model_, show](std::optional<std::vector<SupabaseClient::WitnessLinkRow>> rows) mutable {
        // Even a failed read reaches show as nullopt, and witnessesRead decides what the rows
        // become.
        if (rows) model.setWitnessCount(static_cast<int>(rows->size()));
        show(std::move(rows));
    });
}

void WitnessesPane::pressed(const std::string& rowId, const std::string& buttonId)
{
    if (buttonId == "share") {
        for (const auto& row : state_.rows)
            if (row.id == rowId) return hooks_.shareWitnessLink(row.token);
        return;
    }
    if (buttonId != "stop") return;
    // The row is removed and the count lowered before the server answers, so the list changes at
    // once.
    SettingsLook::witnessesStop(state_, rowId);
    model_.setWitnessCount(static_cast<int>(state_.rows.size()));
    render();
    if (!model_.actions.witnessRevoke) return;
    model_.actions.witnessRevoke(rowId, lifetime_.guard([this](bool revoked) {
        if (!revoked) load(); // the row comes back if the server still holds it
    }));
}

void WitnessesPane::render() { view_->render({SettingsLook::witnessesGroup(state_)}); }
