#pragma once

#include "backend/SupabaseClient.h"
#include "panel/CommitmentEditValues.h"
#include "platform/Signal.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PanelModel;

// The History pane's logic without its widgets: the pane's five view-local
// fields, the open rows under the search, the row menu, opening a
// commitment in the inspector, the edit sheet's flow and the edit requests
// other views raise through the panel model. The view calls `appeared`
// when it shows and `modelChanged` after each change of the model, and
// redraws after every call that changed `state()`.
//
// Main thread. Save and delete completions hold the state weakly: one that
// arrives after the pane was rebuilt touches nothing of it, but the
// commitments still reload.
class HistoryPaneState {
public:
    struct Fields {
        std::optional<SupabaseClient::CommitmentRow> editing;
        bool editSaving = false;
        std::optional<std::string> editError;
        std::optional<std::string> pendingEditId;
        std::optional<std::string> opened;
        bool operator==(const Fields&) const = default;
    };

    struct MenuItem {
        enum class Action { open, divider, start, edit };
        Action action;
        std::string title;
        std::string symbol;
        bool enabled = true;
        bool operator==(const MenuItem&) const = default;
    };

    explicit HistoryPaneState(PanelModel& model);
    ~HistoryPaneState();
    HistoryPaneState(const HistoryPaneState&) = delete;
    HistoryPaneState& operator=(const HistoryPaneState&) = delete;

    const Fields& state() const { return fields_; }
    PanelModel& model() const { return model_; }

    // ---- Derived values
    // The window's search, blanks and tabs trimmed, lower-cased.
    std::string searchText() const;
    bool matches(const SupabaseClient::CommitmentRow& row) const;
    std::vector<SupabaseClient::CommitmentRow> openRows() const;
    static std::string rowLabel(const SupabaseClient::CommitmentRow& row);
    // "25 min" when the row's minutes read as a whole number above 0.
    static std::optional<std::string> rowMinutes(const SupabaseClient::CommitmentRow& row);
    static bool witnessMark(const SupabaseClient::CommitmentRow& row, bool witnessOn);
    // The row the inspector shows: none while `opened` names no loaded row.
    std::optional<SupabaseClient::CommitmentRow> openedRow() const;
    // No session is live, or it runs on another commitment than the edited one.
    bool deletable() const;
    CommitmentEditValues::Values editValues() const;
    std::vector<MenuItem> rowMenu(const SupabaseClient::CommitmentRow& row) const;

    // ---- Hooks of the view
    // The record, then the commitments reload; an edit request newer than
    // the last one taken is taken up.
    void appeared();
    void modelChanged();

    // ---- Actions
    void open(const std::string& id);
    void close();
    void beginEdit(const SupabaseClient::CommitmentRow& row);
    void menu(const SupabaseClient::CommitmentRow& row, MenuItem::Action action);
    void save(const CommitmentEditValues::Values& values);
    void remove();
    void cancelEdit();

    // Announced after the pane's own state changed.
    Signal<> changed;

private:
    void takeEditRequest();
    void resolvePendingEdit();
    void finishEdit(const std::optional<std::string>& error, bool deleted);
    template <typename Change>
    void update(Change change);

    PanelModel& model_;
    Fields fields_;
    // The pending edit asked for its one reload.
    bool pendingReloadAsked_ = false;
    std::int64_t seenNonce_;
    std::vector<SupabaseClient::CommitmentRow> seenRows_;
    bool seenLoading_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
