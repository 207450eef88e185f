/*
 * Builds the danger zone from state_ through SettingsLook::danger and reacts to the view's presses
 * and field edits. Each keystroke stores the text and calls render(). render() compares the new
 * layout with the shown one and, when only the delete button's enabled flag differs, toggles that
 * button instead of rebuilding the view. startOver() and deleteForever() both receive their
 * answers through lifetime_.guard.
 */
#include "settings/views/DangerPane.h"

#include "panel/PanelModel.h"
#include "settings/views/SettingsGroupsView.h"

#include <QVBoxLayout>

namespace {
constexpr const char* kDeleteFailed = "Couldn’t delete your account. Nothing was deleted. Check your connection and try again.";
}

DangerPane::DangerPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
{
    setObjectName("dangerPane");
    view_ = new SettingsGroupsView({
                                       .pressed = [this](const std::string&, const std::string& button) { pressed(button); },
                                       .edited =
                                           [this](const std::string&, const QString& text) {
                                               // fieldText reads state_.typed back, so a rebuilt
                                               // view fills its field from the stored text.
                                               state_.typed = text.toStdString();
                                               render();
                                           },
                                       .submitted = [](const std::string&) {}, // Return deletes nothing
                                       .fieldText = [this](const std::string&) { return QString::fromStdString(state_.typed); },
                                   },
        this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    render();
}

void DangerPane::render()
{
    auto look = SettingsLook::danger(state_);
    // Typing changes only the final button: keep the field (and its focus).
    auto same = look;
    // `same` is the new look with the deleteForever button's enabled flag copied from what is on
    // screen. If `same` then equals the shown layout, the only possible difference is that flag,
    // and `enabled` holds its new value.
    bool enabled = false;
    for (auto& group : same)
        for (auto& row : group.rows)
            for (auto& button : row.buttons)
                if (button.id == "deleteForever") {
                    enabled = button.enabled;
                    for (const auto& shownGroup : view_->shown())
                        for (const auto& shownRow : shownGroup.rows)
                            for (const auto& shownButton : shownRow.buttons)
                                if (shownButton.id == "deleteForever") button.enabled = shownButton.enabled;
                }
    // An empty shown() means nothing has been drawn yet, so the first call always does a full
    // render.
    if (!view_->shown().empty() && same == view_->shown()) return view_->setButtonEnabled("delete", "deleteForever", enabled);
    view_->render(look);
}

void DangerPane::pressed(const std::string& buttonId)
{
    if (buttonId == "startOver") return startOver();
    if (buttonId == "arm") {
        // Arming and cancelling both clear the typed text, so a new arming never starts with an
        // earlier entry.
        state_.armed = true;
        state_.typed.clear();
    } else if (buttonId == "cancel") {
        // Cancel is ignored during a deletion, so the answer arrives with the pane still armed.
        if (state_.deleting) return;
        state_.armed = false;
        state_.typed.clear();
    } else if (buttonId == "deleteForever") {
        return deleteForever();
    }
    render();
}

void DangerPane::startOver()
{
    hooks_.confirm("Start over on this Mac?",
        "Zelkor shows its guided moments again on this machine. Your account, commitments, history and everything on your phone are kept.",
        "Start over on this Mac", false, lifetime_.guard([this](bool confirmed) {
            if (!confirmed) return;
            // restartFirstRun() takes no callback, so the pane shows restarted as soon as the call
            // returns.
            model_.settings.restartFirstRun();
            state_.restarted = true;
            render();
        }));
}

void DangerPane::deleteForever()
{
    // Repeats the enablement rule here: a press with text that canDelete rejects, or a second
    // press while deleting, sends nothing.
    if (!SettingsLook::canDelete(state_.typed) || state_.deleting) return;
    state_.deleting = true;
    // Clears an earlier failure line before the new attempt is drawn.
    state_.note.reset();
    render();
    model_.settings.deleteAccount(lifetime_.guard([this](bool deleted) {
        state_.deleting = false;
        // On success the program has signed out and this pane is going.
        if (!deleted) state_.note = kDeleteFailed;
        render();
    }));
}
