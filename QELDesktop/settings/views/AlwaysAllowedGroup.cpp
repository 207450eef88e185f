/*
 * Keeps a local copy of the always-allowed rows and fills it from the model's alwaysList action
 * whenever the widget is shown. Rows are removed locally before the server answers. Rendering
 * builds the group from that state and the running app names given by the hooks, and every change
 * re-renders.
 */
#include "settings/views/AlwaysAllowedGroup.h"

#include "panel/PanelModel.h"
#include "settings/views/SettingsGroupsView.h"

#include <QVBoxLayout>

AlwaysAllowedGroup::AlwaysAllowedGroup(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
    , view_(new SettingsGroupsView({.pressed = [this](const std::string& rowId, const std::string&) { remove(rowId); }}, this))
{
    setObjectName("alwaysAllowed");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    render();
}

void AlwaysAllowedGroup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void AlwaysAllowedGroup::load()
{
    if (!model_.actions.alwaysList) return;
    model_.actions.alwaysList(lifetime_.guard([this](std::optional<std::vector<AlwaysAllow::Row>> rows) {
        SettingsLook::alwaysAllowedRead(state_, std::move(rows));
        render();
    }));
}

void AlwaysAllowedGroup::remove(const std::string& subject)
{
    // The row leaves the screen first, even when no remove action is set. A refusal reloads the
    // list rather than putting the row back.
    SettingsLook::alwaysAllowedRemove(state_, subject);
    render();
    if (!model_.actions.alwaysRemove) return;
    model_.actions.alwaysRemove(subject, lifetime_.guard([this](bool removed) {
        if (!removed) load(); // the server's list shows what it still holds
    }));
}

void AlwaysAllowedGroup::render() { view_->render({SettingsLook::alwaysAllowedGroup(state_, hooks_.runningAppNames())}); }
