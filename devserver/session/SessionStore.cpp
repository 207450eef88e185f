/*
 * Reads and writes rows of the sessions table for one user. The queries build WHERE clauses whose
 * IN lists come from the SessionStates groups, binding the user id first and the state words after
 * it, and one() turns the first result row into a Row. Writes stamp created_at and updated_at from
 * the caller's clock and hand each inserted, updated or deleted row to the database's change
 * notes. Every query, update and delete filters on user_id.
 */
#include "session/SessionStore.h"

#include "db/Database.h"
#include "session/SessionStates.h"

#include <algorithm>

namespace {

// This column order fixes the indexes one() reads, 0 for id through 10 for updated_at.
const char* kColumns = "id, user_id, commitment_id, state, mode, planned_start, planned_end, owner_device, data, created_at, updated_at";

// An empty optional becomes a default-constructed DbValue rather than a value, so a missing
// commitment or plan time is written without one.
DbValue optional(const std::optional<std::int64_t>& value) { return value ? DbValue{*value} : DbValue{}; }
DbValue optional(const std::optional<std::string>& value) { return value ? DbValue{*value} : DbValue{}; }

} // namespace

// Only the first result row is read, so callers that can match several rows put ORDER BY and LIMIT
// in sqlTail. Parameters bind as text, in order, from index 1.
std::optional<SessionStore::Row> SessionStore::one(const std::string& sqlTail, const std::vector<std::string>& params)
{
    auto statement = db_.prepare(std::string("SELECT ") + kColumns + " FROM sessions WHERE " + sqlTail);
    for (size_t i = 0; i < params.size(); ++i) statement.bind(static_cast<int>(i + 1), params[i]);
    if (!statement.step()) return std::nullopt;
    Row row;
    row.id = statement.text(0);
    row.userId = statement.text(1);
    row.commitmentId = statement.optText(2);
    row.state = statement.text(3);
    row.mode = statement.text(4);
    row.plannedStart = statement.optInteger(5);
    row.plannedEnd = statement.optInteger(6);
    row.ownerDevice = statement.text(7);
    // Parsed without throwing. Anything that is not an object, including text that fails to parse,
    // leaves data as an empty object.
    row.data = Json::parse(statement.text(8), nullptr, false);
    if (!row.data.is_object()) row.data = Json::object();
    row.createdAt = statement.integer(9);
    row.updatedAt = statement.integer(10);
    return row;
}

std::optional<SessionStore::Row> SessionStore::find(const std::string& userId, const std::string& id)
{
    return one("user_id = ? AND id = ?", {userId, id});
}

std::optional<SessionStore::Row> SessionStore::latestOpen(const std::string& userId)
{
    std::vector<std::string> params = {userId};
    // Parameter 1 is the user and 2 to 11 are the ten open states, matching the placeholders built
    // from the same list.
    params.insert(params.end(), SessionStates::open().begin(), SessionStates::open().end());
    return one("user_id = ? AND state IN (" + SessionStates::placeholders(SessionStates::open().size()) + ") ORDER BY updated_at DESC LIMIT 1", params);
}

std::optional<SessionStore::Row> SessionStore::latestGuarded(const std::string& userId)
{
    std::vector<std::string> params = {userId};
    params.insert(params.end(), SessionStates::running().begin(), SessionStates::running().end());
    // Only rows whose mode is guard or contract qualify, on top of being in a running state.
    return one("user_id = ? AND state IN (" + SessionStates::placeholders(SessionStates::running().size())
            + ") AND mode IN ('guard', 'contract') ORDER BY updated_at DESC LIMIT 1",
        params);
}

bool SessionStore::hasFinishedFor(const std::string& userId, const std::string& commitmentId)
{
    auto statement = db_.prepare("SELECT 1 FROM sessions WHERE user_id = ? AND commitment_id = ? AND state IN ("
        + SessionStates::placeholders(SessionStates::finished().size()) + ") LIMIT 1");
    statement.bind(1, userId).bind(2, commitmentId);
    // The state words start at parameter 3, after the user and the commitment.
    for (size_t i = 0; i < SessionStates::finished().size(); ++i) statement.bind(static_cast<int>(i + 3), SessionStates::finished()[i]);
    return statement.step();
}

// The outcome falls back from the commitment's outcomeStatement to its title to "", and the LEFT
// JOIN keeps sessions with no commitment. The start falls back from actualStart to planned_start
// to created_at.
std::vector<SessionStore::Finished> SessionStore::finishedSince(const std::string& userId, std::int64_t fromMs)
{
    // A finished session's end is its recorded end, else its last change.
    auto statement = db_.prepare(
        "SELECT s.id, s.state, coalesce(json_extract(c.data, '$.outcomeStatement'), json_extract(c.data, '$.title'), ''), "
        "coalesce(json_extract(s.data, '$.actualStart'), s.planned_start, s.created_at) AS started, "
        "coalesce(json_extract(s.data, '$.actualEnd'), s.updated_at) AS ended "
        "FROM sessions s LEFT JOIN commitments c ON c.id = s.commitment_id AND c.user_id = s.user_id "
        "WHERE s.user_id = ? AND s.state IN (" + SessionStates::placeholders(SessionStates::finished().size()) + ") AND ended >= ? "
        "ORDER BY ended DESC");
    int index = 1;
    statement.bind(index++, userId);
    for (const auto& state : SessionStates::finished()) statement.bind(index++, state);
    // fromMs takes the last parameter: 1 is the user, 2 to 5 are the four finished states, so
    // fromMs is 6.
    statement.bind(index, fromMs);
    std::vector<Finished> out;
    while (statement.step()) out.push_back({statement.text(0), statement.text(1), statement.text(2), statement.integer(3), statement.integer(4)});
    return out;
}

void SessionStore::insert(Row& row, std::int64_t nowMs)
{
    // Both stamps start at nowMs and are written back into row, so the caller sees them.
    row.createdAt = row.updatedAt = nowMs;
    db_.prepare("INSERT INTO sessions (id, user_id, commitment_id, state, mode, planned_start, planned_end, owner_device, data, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll({row.id, row.userId, optional(row.commitmentId), row.state, row.mode, optional(row.plannedStart), optional(row.plannedEnd),
            row.ownerDevice, row.data.dump(), row.createdAt, row.updatedAt})
        .run();
    db_.noteChange({"sessions", row.id, row.userId, RowChange::Kind::insert});
}

void SessionStore::save(Row& row, std::int64_t nowMs)
{
    // Moves updated_at forward by at least 1 ms. With updatedAt 1000 and nowMs 1000, or 900 from a
    // clock that went back, it becomes 1001; with nowMs 1500 it becomes 1500.
    row.updatedAt = std::max(nowMs, row.updatedAt + 1);
    // commitment_id, owner_device and created_at are never rewritten. The user_id condition leaves
    // another user's row with the same id untouched.
    db_.prepare("UPDATE sessions SET state = ?, mode = ?, planned_start = ?, planned_end = ?, data = ?, updated_at = ? WHERE id = ? AND user_id = ?")
        .bindAll({row.state, row.mode, optional(row.plannedStart), optional(row.plannedEnd), row.data.dump(), row.updatedAt, row.id, row.userId})
        .run();
    db_.noteChange({"sessions", row.id, row.userId, RowChange::Kind::update});
}

void SessionStore::deleteOpenOf(const std::string& userId, const std::string& commitmentId)
{
    std::vector<DbValue> params = {userId, commitmentId};
    params.insert(params.end(), SessionStates::open().begin(), SessionStates::open().end());
    // RETURNING yields each deleted id, so each removal gets its own change note. A commitment
    // with no open sessions deletes nothing and notes nothing.
    auto statement = db_.prepare("DELETE FROM sessions WHERE user_id = ? AND commitment_id = ? AND state IN ("
        + SessionStates::placeholders(SessionStates::open().size()) + ") RETURNING id");
    statement.bindAll(params);
    while (statement.step()) db_.noteChange({"sessions", statement.text(0), userId, RowChange::Kind::remove});
}
