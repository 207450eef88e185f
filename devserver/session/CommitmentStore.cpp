/*
 * Reads and writes commitments rows. The whole commitment is kept as a JSON document in data, and
 * its status and priority keys are copied into columns of their own on every write. Every read
 * goes through many(), which appends a caller's WHERE tail to one fixed SELECT and turns each
 * result into a Row; find, plannedFor and plannedBefore are filters on it. insert and save stamp
 * the times, write the row and record the change through the database's noteChange.
 */
#include "session/CommitmentStore.h"

#include "JsonRead.h"
#include "db/Database.h"
#include "session/SessionStates.h"

#include <algorithm>

namespace {

// Binds the key's text, or SQL NULL when JsonRead::string gives nothing, so the status or priority
// column becomes NULL.
DbValue textOf(const Json& data, const char* key)
{
    const auto value = JsonRead::string(data, key);
    return value ? DbValue{*value} : DbValue{};
}

} // namespace

std::string CommitmentStore::Row::status() const { return JsonRead::string(data, "status").value_or(""); }

void CommitmentStore::Row::setStatus(const std::string& status) { data["status"] = status; }

void CommitmentStore::Row::setPriority(const std::string& priority) { data["priority"] = priority; }

std::vector<CommitmentStore::Row> CommitmentStore::many(const std::string& sqlTail, const std::vector<DbValue>& params)
{
    auto statement = db_.prepare("SELECT id, user_id, data, created_at, updated_at FROM commitments WHERE " + sqlTail);
    statement.bindAll(params);
    std::vector<Row> rows;
    while (statement.step()) {
        Row row;
        row.id = statement.text(0);
        row.userId = statement.text(1);
        row.data = Json::parse(statement.text(2), nullptr, false);
        // A document that fails to parse or is not an object becomes {}, so the Row accessors and
        // setters always work on an object.
        if (!row.data.is_object()) row.data = Json::object();
        row.createdAt = statement.integer(3);
        row.updatedAt = statement.integer(4);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<CommitmentStore::Row> CommitmentStore::find(const std::string& userId, const std::string& id)
{
    // Takes the first row SQLite returns for this owner and id.
    auto rows = many("user_id = ? AND id = ?", {userId, id});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::vector<CommitmentStore::Row> CommitmentStore::plannedFor(const std::string& userId, const std::string& dayKey)
{
    // Matches on the document's plannedDate key, not on a column. A row without that key yields
    // NULL and never matches.
    return many("user_id = ? AND json_extract(data, '$.plannedDate') = ?", {userId, dayKey});
}

std::vector<CommitmentStore::Row> CommitmentStore::plannedBefore(const std::string& userId, const std::string& dayKey, const std::vector<std::string>& statuses)
{
    std::vector<DbValue> params = {userId, dayKey};
    params.insert(params.end(), statuses.begin(), statuses.end());
    // json_type keeps only string dates, so the < compares text with text. The parameters follow
    // the placeholders in order: userId, dayKey, then one per status.
    return many("user_id = ? AND json_type(data, '$.plannedDate') = 'text' AND json_extract(data, '$.plannedDate') < ? AND status IN ("
            + SessionStates::placeholders(statuses.size()) + ")",
        params);
}

void CommitmentStore::insert(Row& row, std::int64_t nowMs)
{
    row.createdAt = row.updatedAt = nowMs;
    // A new row starts with an empty JSON array in moves and with created_at equal to updated_at.
    db_.prepare("INSERT INTO commitments (id, user_id, status, priority, data, moves, created_at, updated_at) VALUES (?, ?, ?, ?, ?, '[]', ?, ?)")
        .bindAll({row.id, row.userId, textOf(row.data, "status"), textOf(row.data, "priority"), row.data.dump(), row.createdAt, row.updatedAt})
        .run();
    db_.noteChange({"commitments", row.id, row.userId, RowChange::Kind::insert});
}

void CommitmentStore::save(Row& row, std::int64_t nowMs)
{
    // Keeps updated_at strictly rising even when the clock repeats or goes back. For example,
    // updatedAt 1000 and nowMs 990 give 1001.
    row.updatedAt = std::max(nowMs, row.updatedAt + 1);
    // The WHERE includes user_id, so another user's row with the same id is never touched.
    db_.prepare("UPDATE commitments SET status = ?, priority = ?, data = ?, updated_at = ? WHERE id = ? AND user_id = ?")
        .bindAll({textOf(row.data, "status"), textOf(row.data, "priority"), row.data.dump(), row.updatedAt, row.id, row.userId})
        .run();
    db_.noteChange({"commitments", row.id, row.userId, RowChange::Kind::update});
}
