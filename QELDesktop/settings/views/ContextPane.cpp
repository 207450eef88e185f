/*
 * Shows and requests calendar access for the connections tab. state_ holds authorized, asking and
 * denied; render() hands them to SettingsLook along with whether any way remains to grant access,
 * in-app or through system settings.
 */
#include "settings/views/ContextPane.h"

#include "panel/PanelModel.h"
#include "settings/views/SettingsGroupsView.h"

#include <QVBoxLayout>

namespace {
// Passed unchanged to the openSystemSettings hook.
constexpr const char* kCalendarsAnchor = "com.apple.preference.security?Privacy_Calendars";
}

ContextPane::ContextPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
    , view_(new SettingsGroupsView({.pressed = [this](const std::string& row, const std::string& button) { pressed(row, button); }}, this))
{
    setObjectName("contextPane");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    render();
}

void ContextPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Re-read on every show, so access granted elsewhere appears when the user comes back to the
    // tab.
    state_.authorized = model_.settings.calendarAuthorized();
    render();
}

void ContextPane::pressed(const std::string& rowId, const std::string& buttonId)
{
    // With calendarAskedHere set, the held row's settings button asks again in-app instead of
    // opening system settings.
    const bool askAgain = rowId == "held" && buttonId == "openSettings" && hooks_.calendarAskedHere;
    if ((rowId == "calendars" && buttonId == "allow") || askAgain) {
        // Presses are ignored while a request is pending, so only one request is in flight at a
        // time.
        if (state_.asking) return;
        state_.asking = true;
        render();
        model_.settings.requestCalendar(lifetime_.guard([this](bool granted) {
            state_.asking = false;
            state_.authorized = granted;
            // Each answer sets authorized and denied to opposite values.
            state_.denied = !granted;
            render();
        }));
        return;
    }
    if (rowId == "held" && buttonId == "openSettings" && hooks_.openSystemSettings) hooks_.openSystemSettings(kCalendarsAnchor);
}

void ContextPane::render()
{
    view_->render({SettingsLook::context(state_, hooks_.calendarAskedHere || static_cast<bool>(hooks_.openSystemSettings))});
}
