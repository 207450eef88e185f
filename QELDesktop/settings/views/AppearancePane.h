#pragma once

#include "platform/Signal.h"
#include "platform/WeakGuard.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QWidget>
#include <optional>
#include <string>

class PanelModel;
class SettingsGroupsView;

// The general tab's appearance pane: theme and text size (the model first,
// then the slot that stores and applies them) and the ambient background,
// switched at once and turned back with a note when the server refuses.
// The switch waits for the account's preferences, so it never sends the
// coach switch's default. Each answer acts on the value its own request
// carried; late answers still turn the model back but touch no pane that
// is gone. Main thread.
class AppearancePane final : public QWidget {
    Q_OBJECT
public:
    AppearancePane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    SettingsGroupsView* view() const { return view_; }
    const std::optional<std::string>& note() const { return note_; }
    void setAmbient(bool on);

private:
    void picked(const std::string& rowId, int index);
    void render();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsGroupsView* view_;
    std::optional<std::string> note_;
    Subscription changed_;
    LifetimeToken lifetime_; // last
};
