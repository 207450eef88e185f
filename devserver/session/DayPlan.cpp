/*
 * Builds today's plan from commitment rows: keeps the open ones, sorts them, and can write a dense
 * planOrder back through CommitmentStore.
 */
#include "session/DayPlan.h"

#include "JsonRead.h"

#include <algorithm>

bool DayPlan::isOpenStatus(const std::string& status)
{
    static const std::vector<std::string> open = {"draft", "scheduled", "ready", "in_progress", "progressed"};
    return std::find(open.begin(), open.end(), status) != open.end();
}

std::vector<CommitmentStore::Row> DayPlan::rows(const std::string& userId, const std::string& today)
{
    auto rows = commitments_.plannedFor(userId, today);
    // The status is read from the document, not from the status column.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return !isOpenStatus(row.status()); }), rows.end());
    // Rows with a planOrder come before rows without one, and then sort by planOrder. Ties fall to
    // the document's createdAt, or the row's created_at when that is missing, and then to id, so
    // no two rows compare equal. For example, planOrder 2 sorts before a row with none.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        const auto orderA = JsonRead::integer(a.data, "planOrder");
        const auto orderB = JsonRead::integer(b.data, "planOrder");
        if (orderA.has_value() != orderB.has_value()) return orderA.has_value();
        if (orderA && *orderA != *orderB) return *orderA < *orderB;
        const auto createdA = JsonRead::integer(a.data, "createdAt").value_or(a.createdAt);
        const auto createdB = JsonRead::integer(b.data, "createdAt").value_or(b.createdAt);
        if (createdA != createdB) return createdA < createdB;
        return a.id < b.id;
    });
    return rows;
}

Json DayPlan::ids(const std::vector<CommitmentStore::Row>& rows)
{
    Json out = Json::array();
    for (const auto& row : rows) out.push_back(row.id);
    return out;
}

void DayPlan::renumber(std::vector<CommitmentStore::Row>& rows, std::int64_t nowMs)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows already holding their index are skipped, so only moved rows are saved and get a new
        // updated_at. Orders [0, 2] become [0, 1], and only the second row is saved.
        if (JsonRead::integer(rows[i].data, "planOrder") == static_cast<std::int64_t>(i)) continue;
        rows[i].data["planOrder"] = static_cast<std::int64_t>(i);
        commitments_.save(rows[i], nowMs);
    }
}
