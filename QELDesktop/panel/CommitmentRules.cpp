/*
 * Decides which actions a commitment offers, from its status text, its evaporated text and whether
 * the panel shows a live session.
 */
#include "panel/CommitmentRules.h"

#include "panel/PanelModel.h"

namespace CommitmentRules {

namespace {

// A session counts as live whenever `session.active` holds a value.
bool rulesSessionLive(const PanelModel& model)
{
    return model.status().session.active.has_value();
}

} // namespace

const std::set<std::string, std::less<>>& openStatuses()
{
    // The set is built once, on first use. Its transparent `std::less<>` lets `isOpen` look up a
    // `string_view` without building a string.
    static const std::set<std::string, std::less<>> statuses{"draft", "scheduled", "ready", "progressed", "in_progress"};
    return statuses;
}

bool isOpen(std::string_view status)
{
    return openStatuses().contains(status);
}

bool startable(const SupabaseClient::CommitmentRow& row, const PanelModel& model)
{
    if (rulesSessionLive(model)) return false;
    // A missing status reads as "", which is not open.
    return isOpen(row.status.value_or(""));
}

bool repeatable(const SupabaseClient::CommitmentRow& row, const PanelModel& model)
{
    if (rulesSessionLive(model) || !row.status) return false;
    if (*row.status == "completed") return true;
    // Only an archived row with evaporated text can be repeated. Without that text it is
    // restorable instead.
    if (*row.status == "archived") return row.evaporated && !row.evaporated->empty();
    return false;
}

bool restorable(const SupabaseClient::CommitmentRow& row, const PanelModel& model)
{
    if (rulesSessionLive(model)) return false;
    // A missing status does not equal "archived", so such a row is not restorable.
    if (row.status != "archived") return false;
    return row.evaporated.value_or("").empty();
}

bool editable(const SupabaseClient::CommitmentRow& row)
{
    return isOpen(row.status.value_or(""));
}

} // namespace CommitmentRules
