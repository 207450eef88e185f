/*
 * Binds the appearance controls to the model. Theme and text-size picks update the model first and
 * are then stored through the settings slot. The ambient toggle changes the model at once and
 * reverts if saving fails. The pane re-renders on every model change it subscribes to and whenever
 * its note changes.
 */
#include "settings/views/AppearancePane.h"

#include "panel/PanelModel.h"
#include "settings/views/SettingsGroupsView.h"
#include "settings/views/SettingsLook.h"

#include <QVBoxLayout>

AppearancePane::AppearancePane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
    , view_(new SettingsGroupsView({.toggled = [this](const std::string& row, bool on) {
                                        if (row == "ambient") setAmbient(on);
                                    },
                                       .picked = [this](const std::string& row, int index) { picked(row, index); }},
          this))
{
    setObjectName("appearancePane");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    render();
    changed_ = model_.changed.subscribe([this] { render(); });
}

void AppearancePane::picked(const std::string& rowId, int index)
{
    if (rowId == "theme") {
        // Index 0 maps to system, 1 to light and 2 to dark; an index outside 0 to 2 changes
        // nothing.
        static constexpr ThemePref kThemes[] = {ThemePref::system, ThemePref::light, ThemePref::dark};
        if (index < 0 || index >= 3) return;
        model_.setTheme(kThemes[index]);
        model_.settings.setTheme(kThemes[index]);
    } else if (rowId == "textSize") {
        // Index 0 maps to standard, 1 to larger and 2 to largest; an index outside 0 to 2 changes
        // nothing.
        static constexpr TextSizePref kSizes[] = {TextSizePref::standard, TextSizePref::larger, TextSizePref::largest};
        if (index < 0 || index >= 3) return;
        model_.setTextSize(kSizes[index]);
        model_.settings.setTextSize(kSizes[index]);
    }
}

void AppearancePane::setAmbient(bool on)
{
    if (!model_.prefsLoaded()) return; // the coach switch is not known yet
    // The coach switch is sent as it currently stands, beside the new ambient value.
    const bool aiEnabled = model_.prefs().aiEnabled;
    model_.setPrefs({aiEnabled, on});
    model_.setAmbientEnabled(on);
    auto note = lifetime_.guard([this](std::optional<std::string> line) {
        note_ = std::move(line);
        render();
    });
    // The model turns back even when the pane is gone.
    model_.settings.setPrefs({aiEnabled, on}, [&model = model_, on, note](bool saved) mutable {
        // On refusal aiEnabled is read again, so a coach change made meanwhile is kept, and
        // ambient goes back to the opposite of what this request sent.
        if (!saved) {
            model.setPrefs({model.prefs().aiEnabled, !on});
            model.setAmbientEnabled(!on);
        }
        // The guarded note is written only while the pane exists. A success clears any earlier
        // not-saved note.
        note(saved ? std::nullopt : std::optional<std::string>(SettingsLook::kNotSaved));
    });
}

void AppearancePane::render()
{
    view_->render({SettingsLook::appearance(model_.theme(), model_.textSize(), model_.prefs().ambientBg, model_.prefsLoaded(), note_)});
}
