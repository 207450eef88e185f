#pragma once

#include "backend/SupabaseClient.h"
#include "platform/Signal.h"
#include "platform/WeakGuard.h"
#include "settings/views/MemorySheet.h"
#include "settings/views/SettingsPaneHooks.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class PanelModel;
class SettingsGroupsView;

// The coach tab: where what the user says goes (by the account's coach
// switch), the learned policies (a lock, or a switch through the model),
// and the privacy rows: the memory sheet, clearing the memory and deleting
// the chat, each destructive step confirmed first. A forget is shown done
// only when the server says so; a failed one brings the item back with
// the failure line. Late answers touch no pane that is gone. Main thread.
class CoachPane final : public QWidget {
    Q_OBJECT
public:
    CoachPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent = nullptr);
    ~CoachPane() override;

    SettingsGroupsView* view() const { return view_; }
    MemorySheet* memorySheet() const { return sheet_; }
    const std::vector<SupabaseClient::MemoryRow>& memories() const { return memories_; }
    const std::optional<std::string>& note() const { return note_; }

    void review();
    void forget(const std::string& memoryId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pressed(const std::string& rowId, const std::string& buttonId);
    void toggled(const std::string& rowId, bool on);
    void settle(bool ok);
    void render();
    void renderSheet();

    PanelModel& model_;
    SettingsPaneHooks hooks_;
    SettingsGroupsView* view_;
    QPointer<MemorySheet> sheet_;
    std::vector<SupabaseClient::MemoryRow> memories_;
    bool loadingMemory_ = false;
    std::optional<std::string> note_;
    Subscription changed_;
    LifetimeToken lifetime_; // last
};
