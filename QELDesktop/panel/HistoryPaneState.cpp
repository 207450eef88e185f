/*
 * Keeps the History pane's view-local fields and derives what the pane shows from the panel model.
 * Every field change goes through update, which announces changed only when the fields really
 * differ. appeared and modelChanged compare the model's edit nonce, rows and loading flag with the
 * copies seen last. A new edit request becomes a pending id that resolvePendingEdit opens once the
 * row is loaded, asking for at most one reload. save and remove mark the sheet as saving, and
 * finishEdit then closes it or keeps it with the error.
 */
#include "panel/HistoryPaneState.h"

#include "panel/CommitmentRules.h"
#include "panel/PanelModel.h"
#include "platform/Utf8Text.h"

#include <algorithm>

// The seen copies start at the model's current values, so modelChanged reacts only to later
// changes; a request raised before construction is left to appeared.
HistoryPaneState::HistoryPaneState(PanelModel& model)
    : model_(model)
    , seenNonce_(model.editRequestNonce())
    , seenRows_(model.commitments())
    , seenLoading_(model.loadingCommitments())
{
}

HistoryPaneState::~HistoryPaneState() = default;

template <typename Change>
void HistoryPaneState::update(Change change)
{
    // The change runs on a copy, so a change that leaves every field as it was announces nothing.
    Fields next = fields_;
    change(next);
    if (next == fields_) return;
    fields_ = std::move(next);
    changed.notify();
}

// ---------------------------------------------------------------- Derived values

std::string HistoryPaneState::searchText() const
{
    return Utf8Text::lowercased(Utf8Text::trimmedBlanks(model_.commitmentQuery()));
}

bool HistoryPaneState::matches(const SupabaseClient::CommitmentRow& row) const
{
    // The query is computed again for each row, and a query of only blanks keeps every row. The
    // outcome and title are joined by a space and lower-cased, so "call" matches the outcome "Call
    // bank".
    const auto query = searchText();
    if (query.empty()) return true;
    const auto line = Utf8Text::lowercased(row.outcome.value_or("") + " " + row.title.value_or(""));
    return line.find(query) != std::string::npos;
}

std::vector<SupabaseClient::CommitmentRow> HistoryPaneState::openRows() const
{
    std::vector<SupabaseClient::CommitmentRow> rows;
    for (const auto& row : model_.commitments())
        if (CommitmentRules::editable(row) && matches(row)) rows.push_back(row);
    return rows;
}

std::string HistoryPaneState::rowLabel(const SupabaseClient::CommitmentRow& row)
{
    // An empty outcome falls through to the title, and a row with neither is labelled
    // "Commitment".
    if (row.outcome && !row.outcome->empty()) return *row.outcome;
    if (row.title) return *row.title;
    return "Commitment";
}

std::optional<std::string> HistoryPaneState::rowMinutes(const SupabaseClient::CommitmentRow& row)
{
    const auto minutes = CommitmentEditValues::plannedMinutes(row);
    if (!minutes) return std::nullopt;
    return std::to_string(*minutes) + " min";
}

bool HistoryPaneState::witnessMark(const SupabaseClient::CommitmentRow& row, bool witnessOn)
{
    return witnessOn && row.witness && !Utf8Text::trimmed(*row.witness).empty();
}

std::optional<SupabaseClient::CommitmentRow> HistoryPaneState::openedRow() const
{
    if (!fields_.opened) return std::nullopt;
    const auto& rows = model_.commitments();
    // The row is looked up by id in the current list on every call, so after a reload the
    // inspector shows the newest copy.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == *fields_.opened; });
    if (row == rows.end()) return std::nullopt;
    return *row;
}

bool HistoryPaneState::deletable() const
{
    const auto& active = model_.status().session.active;
    return !active || !fields_.editing || active->commitmentId != fields_.editing->id;
}

CommitmentEditValues::Values HistoryPaneState::editValues() const
{
    return fields_.editing ? CommitmentEditValues::fields(*fields_.editing) : CommitmentEditValues::Values{};
}

std::vector<HistoryPaneState::MenuItem> HistoryPaneState::rowMenu(const SupabaseClient::CommitmentRow& row) const
{
    // Open and a divider always lead. Start is listed only for startable rows, and it is disabled
    // while any commitment is starting.
    std::vector<MenuItem> items{{MenuItem::Action::open, "Open commitment", "doc.text.magnifyingglass"}, {MenuItem::Action::divider, {}, {}}};
    if (CommitmentRules::startable(row, model_))
        items.push_back({MenuItem::Action::start, "Start", "play.circle", !model_.startingCommitmentId()});
    if (CommitmentRules::editable(row)) {
        items.push_back({MenuItem::Action::divider, {}, {}});
        items.push_back({MenuItem::Action::edit, "Edit\u2026", "square.and.pencil"});
    }
    return items;
}

// ---------------------------------------------------------------- Hooks

void HistoryPaneState::appeared()
{
    model_.reloadLedger();
    model_.reloadCommitments();
    // The seen values are refreshed after the reloads are asked for, so modelChanged reacts only
    // to what changes from here on.
    seenNonce_ = model_.editRequestNonce();
    seenRows_ = model_.commitments();
    seenLoading_ = model_.loadingCommitments();
    // A request raised just before the switch to History (the live plate
    // sets it, then changes section) is taken here, once.
    if (model_.editRequestNonce() > model_.handledEditNonce()) takeEditRequest();
}

void HistoryPaneState::modelChanged()
{
    if (const auto nonce = model_.editRequestNonce(); nonce != seenNonce_) {
        seenNonce_ = nonce;
        takeEditRequest();
    }
    const bool loading = model_.loadingCommitments();
    // A change of rows or of loading can settle a pending edit: either its row arrived, or the
    // reload ended without it.
    if (model_.commitments() != seenRows_ || loading != seenLoading_) {
        seenRows_ = model_.commitments();
        seenLoading_ = loading;
        resolvePendingEdit();
    }
}

void HistoryPaneState::takeEditRequest()
{
    // The nonce is marked handled first, so appeared does not take the same request again. A new
    // request also resets the one-reload allowance.
    model_.markEditHandled(model_.editRequestNonce());
    pendingReloadAsked_ = false;
    update([&](Fields& f) { f.pendingEditId = model_.editRequestId(); });
    resolvePendingEdit();
}

void HistoryPaneState::resolvePendingEdit()
{
    if (!fields_.pendingEditId) return;
    if (fields_.editing) return; // stays pending until that sheet closes
    const auto id = *fields_.pendingEditId;
    const auto& rows = model_.commitments();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    // Found: the pending id is cleared before beginEdit, so a later model change does not open the
    // sheet a second time.
    if (row != rows.end()) {
        const auto found = *row;
        pendingReloadAsked_ = false;
        update([](Fields& f) { f.pendingEditId.reset(); });
        beginEdit(found);
        return;
    }
    if (!pendingReloadAsked_) {
        // A load already under way is the one reload.
        pendingReloadAsked_ = true;
        if (!model_.loadingCommitments()) model_.reloadCommitments();
        return;
    }
    // The one reload came back without the row (a deleted commitment):
    // dropped, so later list changes do not reload again and again.
    if (!model_.loadingCommitments()) {
        pendingReloadAsked_ = false;
        update([](Fields& f) { f.pendingEditId.reset(); });
    }
}

// ---------------------------------------------------------------- Actions

void HistoryPaneState::open(const std::string& id)
{
    update([&](Fields& f) { f.opened = id; });
    const auto& rows = model_.commitments();
    // An id that is not in the list asks for a reload, and openedRow stays empty until that row
    // arrives.
    if (std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; })) model_.reloadCommitments();
}

void HistoryPaneState::close()
{
    update([](Fields& f) { f.opened.reset(); });
}

void HistoryPaneState::beginEdit(const SupabaseClient::CommitmentRow& row)
{
    // A new sheet starts without an old error or a saving flag, and it replaces any sheet already
    // open.
    update([&](Fields& f) {
        f.editError.reset();
        f.editSaving = false;
        f.editing = row;
    });
}

void HistoryPaneState::menu(const SupabaseClient::CommitmentRow& row, MenuItem::Action action)
{
    switch (action) {
    case MenuItem::Action::open: open(row.id); break;
    case MenuItem::Action::divider: break;
    case MenuItem::Action::start:
        // The start is checked again when it is chosen: nothing happens while another start is in
        // flight, once the row is no longer startable, or without a startSession hook.
        if (model_.startingCommitmentId() || !CommitmentRules::startable(row, model_) || !model_.actions.startSession) return;
        model_.actions.startSession(row.id);
        break;
    case MenuItem::Action::edit: beginEdit(row); break;
    }
}

void HistoryPaneState::save(const CommitmentEditValues::Values& values)
{
    // A second save while one is under way is ignored, as is a save with no sheet open or no
    // saveCommitment hook.
    if (!fields_.editing || fields_.editSaving || !model_.actions.saveCommitment) return;
    const auto id = fields_.editing->id;
    update([](Fields& f) {
        f.editSaving = true;
        f.editError.reset();
    });
    // The completion holds the state only weakly. The model is captured by reference as well, so a
    // late success still reloads the commitments without touching a destroyed pane.
    std::weak_ptr<bool> alive = alive_;
    PanelModel& model = model_;
    model_.actions.saveCommitment(id, values, [this, alive, &model](std::optional<std::string> error) {
        if (alive.expired()) {
            if (!error) model.reloadCommitments();
            return;
        }
        finishEdit(error, false);
    });
}

void HistoryPaneState::remove()
{
    if (!fields_.editing || fields_.editSaving || !model_.actions.deleteCommitment) return;
    const auto id = fields_.editing->id;
    update([](Fields& f) {
        f.editSaving = true;
        f.editError.reset();
    });
    std::weak_ptr<bool> alive = alive_;
    PanelModel& model = model_;
    model_.actions.deleteCommitment(id, [this, alive, &model](std::optional<std::string> error) {
        if (alive.expired()) {
            if (!error) model.reloadCommitments();
            return;
        }
        finishEdit(error, true);
    });
}

void HistoryPaneState::finishEdit(const std::optional<std::string>& error, bool deleted)
{
    // On error the sheet stays open with the message and can be saved again. On success the sheet
    // closes, and a delete also closes the inspector, because its row is gone.
    update([&](Fields& f) {
        f.editSaving = false;
        if (error) {
            f.editError = *error;
            return;
        }
        f.editing.reset();
        f.editError.reset();
        if (deleted) f.opened.reset();
    });
    if (error) return;
    // The list reloads only after a success, so the edited or removed row shows its new state.
    model_.reloadCommitments();
}

void HistoryPaneState::cancelEdit()
{
    update([](Fields& f) {
        f.editing.reset();
        f.editError.reset();
    });
}
