/*
 * Runs the coach tab. It turns PanelModel's policies and AI preference into a SettingsGroupsView
 * layout, and sends the view's presses and toggles back to the model or its settings service. The
 * memory sheet is created on demand and drawn from memories_, loadingMemory_ and note_. settle()
 * and the load callback update these fields before redrawing the pane and the sheet. Every
 * asynchronous answer is wrapped by lifetime_.guard, and model_.changed redraws the pane whenever
 * the model changes.
 */
#include "settings/views/CoachPane.h"

#include "panel/PanelModel.h"
#include "settings/views/MemorySheet.h"
#include "settings/views/SettingsGroupsView.h"
#include "settings/views/SettingsLook.h"

#include <QVBoxLayout>
#include <algorithm>

namespace {
// A switch row whose id starts with this prefix carries a policy id after it; for example,
// "policy:abc" toggles policy "abc".
constexpr std::string_view kCoachPolicyPrefix = "policy:";
}

CoachPane::CoachPane(PanelModel& model, SettingsPaneHooks hooks, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
    , view_(new SettingsGroupsView({.pressed = [this](const std::string& row, const std::string& button) { pressed(row, button); },
                                       .toggled = [this](const std::string& row, bool on) { toggled(row, on); }},
          this))
{
    setObjectName("coachPane");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
    render();
    // The subscription is held in changed_, so its lifetime is tied to the pane's member.
    changed_ = model_.changed.subscribe([this] { render(); });
}

CoachPane::~CoachPane() = default;

void CoachPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the tab appears, the model reloads learned data. Whatever it changes comes back
    // through the changed subscription.
    model_.reloadLearn();
}

void CoachPane::pressed(const std::string& rowId, const std::string& buttonId)
{
    if (rowId == "review" && buttonId == "review") return review();
    if (rowId == "clear" && buttonId == "clear") {
        hooks_.confirm("Clear coach memory?", "Forgets the facts, preferences and patterns your coach has learned about you. Your chat history is kept.",
            "Clear coach memory", true, lifetime_.guard([this](bool confirmed) {
                if (!confirmed) return;
                model_.settings.clearMemory(lifetime_.guard([this](bool cleared) {
                    // The local list is emptied only on a reported success; a failure leaves it as
                    // it was and settle() shows the not-saved line.
                    if (cleared) memories_.clear();
                    settle(cleared);
                }));
            }));
        return;
    }
    if (rowId == "deleteChat" && buttonId == "delete") {
        hooks_.confirm("Delete chat history?", "Removes your conversation with the coach. What it has learned about you is kept.", "Delete chat", true,
            lifetime_.guard([this](bool confirmed) {
                if (!confirmed) return;
                model_.settings.deleteChat(lifetime_.guard([this](bool deleted) { settle(deleted); }));
            }));
    }
}

void CoachPane::settle(bool ok)
{
    // Failure sets the note and success clears it, so a later success wipes an earlier failure
    // line from both views.
    note_ = ok ? std::nullopt : std::optional<std::string>(SettingsLook::kNotSaved);
    render();
    // Does nothing when the sheet is not open, because renderSheet() checks the QPointer.
    renderSheet();
}

void CoachPane::toggled(const std::string& rowId, bool on)
{
    if (!rowId.starts_with(kCoachPolicyPrefix)) return;
    model_.togglePolicy(rowId.substr(kCoachPolicyPrefix.size()), on);
}

void CoachPane::review()
{
    // The flag is set before the first renderSheet(), so the sheet opens in its loading state.
    // memories_ keeps the last loaded rows until the answer replaces them.
    loadingMemory_ = true;
    if (!sheet_) {
        sheet_ = new MemorySheet([this](const std::string& id) { forget(id); }, this);
        // After the sheet closes and is deleted, the QPointer becomes null, so the next review()
        // builds a fresh sheet.
        sheet_->setAttribute(Qt::WA_DeleteOnClose);
    }
    renderSheet();
    sheet_->open();
    model_.settings.loadMemory(lifetime_.guard([this](std::vector<SupabaseClient::MemoryRow> rows) {
        memories_ = std::move(rows);
        loadingMemory_ = false;
        renderSheet();
    }));
}

void CoachPane::forget(const std::string& memoryId)
{
    // Gone from the list at once; back in its place if the server kept it.
    const auto at = std::find_if(memories_.begin(), memories_.end(), [&](const auto& row) { return row.id == memoryId; });
    if (at == memories_.end()) return;
    // The index and a copy of the row are saved before erasing, so a failed forget can put the row
    // back where it was.
    const auto position = static_cast<std::size_t>(at - memories_.begin());
    const auto item = *at;
    std::erase_if(memories_, [&](const auto& row) { return row.id == memoryId; });
    renderSheet();
    model_.settings.forgetMemory(memoryId, lifetime_.guard([this, position, item](bool forgotten) {
        if (!forgotten) {
            // The row is restored only if it is not already present, for example because a reload
            // brought it back. The index is clamped because the list may have shrunk: a row first
            // at position 5 in a list now 3 long goes in at index 3, the end.
            const bool present = std::any_of(memories_.begin(), memories_.end(), [&](const auto& row) { return row.id == item.id; });
            if (!present) memories_.insert(memories_.begin() + static_cast<std::ptrdiff_t>(std::min(position, memories_.size())), item);
        }
        settle(forgotten);
    }));
}

void CoachPane::render()
{
    std::vector<SettingsLook::Policy> policies;
    // Copies only the four fields the look needs from each model policy.
    for (const auto& policy : model_.policies()) policies.push_back({policy.id, policy.label, policy.enabled, policy.fromBreak});
    view_->render(SettingsLook::coach(policies, model_.prefs().aiEnabled, note_));
}

void CoachPane::renderSheet()
{
    if (sheet_) sheet_->render(loadingMemory_, memories_, note_);
}
