/*
 * Serves the table endpoints. handle authenticates the caller, finds the table in the catalog,
 * parses the query and Prefer header, dispatches on the method and turns database errors into REST
 * error codes. Reads and writes pass the caller's user id into every WHERE they build, and inserts
 * force the owner column to that user. Each write runs in one transaction, gathers the primary
 * keys it touched in Written, notes a row change for realtime tables and re-reads those keys
 * through renderKeys when a representation is wanted. Inserts into session_events leave the
 * generic path and go through the session store and event log.
 */
#include "rest/RestHandler.h"

#include "Ids.h"
#include "JsonRead.h"
#include "WireTime.h"
#include "auth/Authenticator.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "http/ApiError.h"
#include "rest/RestSql.h"
#include "rest/RowRenderer.h"
#include "session/SessionEventLog.h"
#include "session/SessionStore.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// The same limit appears in the error text of rowsOf, so the two must change together.
constexpr size_t kMaxRowsPerWrite = 500;

ApiError unknownColumn(const TableSpec& table, const std::string& name)
{
    return ApiError::rest(400, "PGRST204", "Could not find the '" + name + "' column of '" + table.name + "' in the schema cache");
}

ApiError refusedByOwner(const TableSpec& table)
{
    return ApiError::rest(403, "42501", "new row violates row-level security policy for table \"" + table.name + "\"");
}

ApiError notWritable(const TableSpec& table, const std::string& name)
{
    return ApiError::rest(403, "42501", "permission denied for column " + name + " of table " + table.name);
}

ApiError badValue(const ColumnSpec& def, const std::string& expected)
{
    return ApiError::rest(400, "22P02", "invalid input for column " + def.name + ": " + expected + " expected");
}

// Accepts an object whose id, text and state are absent, null or strings and whose at is absent,
// null or a number; other keys pass unchecked.
bool isStep(const Json& step)
{
    if (!step.is_object()) return false;
    // The pointer-to-member lets one lambda test each key with a different type predicate.
    auto optional = [&](const char* key, bool (Json::*is)() const noexcept) {
        const auto it = step.find(key);
        return it == step.end() || it->is_null() || ((*it).*is)();
    };
    return optional("id", &Json::is_string) && optional("text", &Json::is_string) && optional("state", &Json::is_string)
        && optional("at", &Json::is_number);
}

// A body value as the stored column takes it; throws 400 for the wrong type.
DbValue storedValue(const ColumnSpec& def, const Json& value)
{
    // JSON null becomes SQL NULL for every column type; whether NULL is allowed is decided later
    // by the required check in insertRows.
    if (value.is_null()) return std::monostate{};
    switch (def.type) {
    case ColumnType::text:
        if (!value.is_string()) throw badValue(def, "text");
        return value.get<std::string>();
    case ColumnType::integer:
        if (auto number = JsonRead::asInteger(value)) return *number;
        throw badValue(def, "a whole number");
    // A millisecond column takes either a whole number of milliseconds or, by falling through, an
    // ISO string; a plain timestamp column takes only the string. Both are stored as milliseconds.
    case ColumnType::timestampMs:
        if (auto number = JsonRead::asInteger(value)) return *number;
        [[fallthrough]];
    case ColumnType::timestamp:
        if (value.is_string()) {
            if (auto ms = WireTime::parseIso(value.get<std::string>())) return *ms;
        }
        throw ApiError::rest(400, "22007", "invalid input syntax for type timestamp with time zone in column " + def.name);
    // JSON columns are stored as their dumped text once the shape their kind asks for is
    // confirmed; any other kind accepts any JSON.
    case ColumnType::json:
        if (def.jsonKind == ColumnSpec::JsonKind::object && !value.is_object()) throw badValue(def, "a JSON object");
        if (def.jsonKind == ColumnSpec::JsonKind::array && !value.is_array()) throw badValue(def, "a JSON array");
        if (def.jsonKind == ColumnSpec::JsonKind::steps && !(value.is_array() && std::all_of(value.begin(), value.end(), isStep)))
            throw badValue(def, "a JSON array of steps");
        return value.dump();
    }
    // A type not handled above stores NULL.
    return std::monostate{};
}

Json parseBody(const std::string& text)
{
    Json body = JsonRead::parseOutside(text);
    // A discarded value marks text that did not parse.
    if (body.is_discarded()) throw ApiError::rest(400, "PGRST102", "Empty or invalid json");
    return body;
}

// A single object is one row, and an array must hold only objects. The count is checked before the
// element types, and an empty array yields no rows, so an insert then writes nothing.
std::vector<Json> rowsOf(const Json& body)
{
    std::vector<Json> rows;
    if (body.is_object()) rows.push_back(body);
    else if (body.is_array()) rows.assign(body.begin(), body.end());
    else throw ApiError::rest(400, "PGRST102", "The body must be a JSON object or an array of objects");
    if (rows.size() > kMaxRowsPerWrite) throw ApiError::rest(400, "PGRST102", "At most 500 rows may be written at once");
    for (const auto& row : rows) {
        if (!row.is_object()) throw ApiError::rest(400, "PGRST102", "All rows must be JSON objects");
    }
    return rows;
}

std::string pkCondition(const TableSpec& table)
{
    std::string out;
    // Builds one "= ?" per key column, joined by AND in primaryKey order, which is the order in
    // which readKey returns key values.
    for (const auto& name : table.primaryKey) out += (out.empty() ? "" : " AND ") + RestSql::quoted(name) + " = ?";
    return out;
}

std::string pkList(const TableSpec& table)
{
    std::string out;
    for (const auto& name : table.primaryKey) out += (out.empty() ? "" : ", ") + RestSql::quoted(name);
    return out;
}

// Reads the first count columns; this works because every statement here returns the primary key
// list first.
std::vector<DbValue> readKey(const Statement& row, size_t count)
{
    std::vector<DbValue> key;
    for (size_t i = 0; i < count; ++i) key.push_back(row.value(static_cast<int>(i)));
    return key;
}

// Returns the first key column as text, or an empty string when it is not text; realtime changes
// are named by this id.
std::string idText(const std::vector<DbValue>& key) { return std::holds_alternative<std::string>(key.front()) ? std::get<std::string>(key.front()) : std::string(); }

} // namespace

RestHandler::RestHandler(Database& db, const Clock& clock, const Authenticator& auth, SessionEventLog& events, SessionStore& sessions)
    : db_(db), clock_(clock), auth_(auth), events_(events), sessions_(sessions)
{
}

ApiResponse RestHandler::handle(const std::string& tableName, const ApiRequest& request)
{
    const Caller caller = auth_.requireUser(request, Authenticator::Style::rest);
    const TableSpec* table = TableCatalog::find(tableName);
    if (!table) throw ApiError::rest(404, "42P01", "relation \"public." + tableName + "\" does not exist");
    const RestQuery query = RestQuery::parse(request.rawQuery);
    const Prefer prefer = Prefer::parse(request.header("prefer"));
    auto refuseMethod = [&] { return ApiError::rest(405, "PGRST117", "Unsupported HTTP method " + request.method + " on " + table->name); };

    // Only database errors raised by the handlers are translated; any other error passes through
    // as thrown.
    try {
        if (request.method == "GET") {
            if (!table->get) throw refuseMethod();
            return get(*table, caller, query);
        }
        if (request.method == "POST") {
            if (!table->post) throw refuseMethod();
            return post(*table, caller, query, prefer, parseBody(request.body));
        }
        if (request.method == "PATCH") {
            if (!table->patch) throw refuseMethod();
            return patch(*table, caller, query, prefer, parseBody(request.body));
        }
        if (request.method == "DELETE") {
            if (!table->remove) throw refuseMethod();
            return remove(*table, caller, query, prefer);
        }
    } catch (const DbError& error) {
        if (error.uniqueViolation()) throw ApiError::rest(409, "23505", "duplicate key value violates unique constraint");
        if (error.notNullViolation()) throw ApiError::rest(400, "23502", "null value violates not-null constraint");
        if (error.constraint()) throw ApiError::rest(400, "23514", "new row violates check constraint");
        if (error.tooLarge()) throw ApiError::rest(400, "54001", "The query is too large.");
        // A database error of any other kind is rethrown unchanged.
        throw;
    }
    // Methods other than these four, such as PUT, are refused with 405.
    throw refuseMethod();
}

ApiResponse RestHandler::get(const TableSpec& table, const Caller& caller, const RestQuery& query)
{
    const RowRenderer renderer(table, query.select);
    const RestSql sql(table);
    auto where = sql.where(caller.userId, query.filters);
    const auto order = sql.orderBy(query.order);
    // Parameters are bound in text order: filters, then ordering, then limit and offset. Without a
    // limit the result is capped at kMaxLimit rows, and without an offset it starts at 0.
    std::string text = "SELECT " + renderer.columnList() + " FROM " + RestSql::quoted(table.name) + " WHERE " + where.sql + order.sql + " LIMIT ? OFFSET ?";
    where.params.insert(where.params.end(), order.params.begin(), order.params.end());
    where.params.push_back(query.limit.value_or(RestQuery::kMaxLimit));
    where.params.push_back(query.offset.value_or(0));

    auto statement = db_.prepare(text);
    statement.bindAll(where.params);
    Json rows = Json::array();
    while (statement.step()) rows.push_back(renderer.render(statement));
    return ApiResponse::json(200, rows);
}

std::vector<std::string> RestHandler::conflictTarget(const TableSpec& table, const RestQuery& query, const Prefer& prefer) const
{
    // on_conflict columns are compared as sets, so b,a matches a key of a,b, and the table's own
    // key order is returned.
    if (!query.onConflict.empty()) {
        auto wanted = query.onConflict;
        auto key = table.primaryKey;
        std::sort(wanted.begin(), wanted.end());
        std::sort(key.begin(), key.end());
        if (wanted != key) throw ApiError::rest(400, "42P10", "there is no unique or exclusion constraint matching the ON CONFLICT target");
        return table.primaryKey;
    }
    // A resolution preference without on_conflict targets the primary key; with neither, the
    // insert has no conflict clause.
    if (prefer.mergeDuplicates || prefer.ignoreDuplicates) return table.primaryKey;
    return {};
}

RestHandler::Written RestHandler::insertRows(const TableSpec& table, const std::string& ownerId, const Json& body, const RestQuery& query,
    const Prefer& prefer, bool asServer)
{
    // One timestamp serves every row of the write.
    const std::int64_t now = WireTime::ms(clock_.now());
    const auto target = conflictTarget(table, query, prefer);
    Written written;
    for (const auto& row : rowsOf(body)) {
        std::vector<std::pair<std::string, DbValue>> values;
        auto has = [&](const std::string& name) { return std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == name; }); };
        // Every body key must name a column, even updated_at, which is then dropped. The owner
        // column must equal the caller and is added back below. Other columns must be insertable
        // unless the server is writing.
        for (const auto& [key, value] : row.items()) {
            const ColumnSpec* def = table.column(key);
            if (!def) throw unknownColumn(table, key);
            if (key == "updated_at") continue; // the server's clock sets it
            if (key == table.ownerColumn) {
                if (!value.is_string() || value.get<std::string>() != ownerId) throw refusedByOwner(table);
                continue;
            }
            if (!asServer && !def->insertable) throw notWritable(table, key);
            values.emplace_back(key, storedValue(*def, value));
        }
        // The owner always comes from the server, whether or not the body named it.
        values.emplace_back(table.ownerColumn, ownerId);
        // An id is generated only when the table makes its own ids or the server is writing, and
        // only if the body sent none.
        if ((table.serverMadeId || asServer) && table.has("id") && !has("id")) values.emplace_back("id", Ids::make());
        // Missing stamps take now. updated_at is always missing by this point, so it always
        // carries the server's time, while created_at may come from the body when that column is
        // insertable.
        for (const char* stamp : {"created_at", "updated_at"}) {
            if (table.has(stamp) && !has(stamp)) values.emplace_back(stamp, now);
        }
        if (table.name == "events" && !has("at")) values.emplace_back("at", now);
        // This check runs after the server's own values are added, so columns filled here pass,
        // while an explicit null from the body fails.
        for (const auto& def : table.columns) {
            if (!def.required) continue;
            auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == def.name; });
            if (it == values.end() || std::holds_alternative<std::monostate>(it->second))
                throw ApiError::rest(400, "23502", "null value in column \"" + def.name + "\" of relation \"" + table.name + "\" violates not-null constraint");
        }

        if (table.name == "drift_events" && row.contains("id")) {
            // A client-made id names the episode: sent again by its owner it
            // is the same row (ignored when asked, else a duplicate); an id
            // another user holds is refused and reveals nothing of the row.
            const auto it = std::find_if(values.begin(), values.end(), [](const auto& v) { return v.first == "id"; });
            // A non-string id, a malformed one or one with any upper-case letter is refused before
            // the lookup.
            const auto* id = std::get_if<std::string>(&it->second);
            if (!id || !Ids::isWellFormed(*id) || std::any_of(id->begin(), id->end(), [](unsigned char c) { return std::isupper(c); })) throw badValue(*table.column("id"), "a lower-case UUID");
            auto holder = db_.prepare("SELECT user_id FROM drift_events WHERE id = ?");
            holder.bindAll({*id});
            if (holder.step()) {
                if (holder.text(0) != ownerId || !prefer.ignoreDuplicates) throw ApiError::rest(409, "23505", "duplicate key value violates unique constraint");
                // A reused key counts as written, so a representation includes the existing row,
                // but no realtime change is noted for it.
                written.keys.push_back({*id});
                continue;
            }
        } else if (table.name == "drift_events") {
            // A retried insert whose first reply was lost is the same episode.
            auto valueOf = [&](const std::string& name) -> DbValue {
                auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
                return it == values.end() ? DbValue{} : it->second;
            };
            // IS treats two NULLs as equal, so fields the body left out match rows where those
            // fields are null.
            auto same = db_.prepare("SELECT id FROM drift_events WHERE user_id = ? AND started_at IS ? AND device IS ? AND app_bundle IS ? AND detail IS ? LIMIT 1");
            same.bindAll({ownerId, valueOf("started_at"), valueOf("device"), valueOf("app_bundle"), valueOf("detail")});
            if (same.step()) {
                // The earlier row's id is returned as if it had been written; nothing is inserted
                // or noted.
                written.keys.push_back({same.text(0)});
                continue;
            }
        }

        std::string columns, marks, updates;
        std::vector<DbValue> params;
        for (const auto& [name, value] : values) {
            columns += (columns.empty() ? "" : ", ") + RestSql::quoted(name);
            marks += marks.empty() ? "?" : ", ?";
            params.push_back(value);
            const bool isKey = std::find(target.begin(), target.end(), name) != target.end();
            // Conflict target columns and created_at are left out of the update, so a merge keeps
            // the original key and creation time.
            if (!isKey && name != "created_at") updates += (updates.empty() ? "" : ", ") + RestSql::quoted(name) + " = excluded." + RestSql::quoted(name);
        }
        std::string text = "INSERT INTO " + RestSql::quoted(table.name) + " (" + columns + ") VALUES (" + marks + ")";
        if (!target.empty()) {
            std::string targetList;
            for (const auto& name : target) targetList += (targetList.empty() ? "" : ", ") + RestSql::quoted(name);
            text += " ON CONFLICT (" + targetList + ")";
            // DO NOTHING is used when duplicates are to be ignored or no column is left to update.
            // A row skipped this way returns nothing from RETURNING and so is not counted as
            // written.
            text += (prefer.ignoreDuplicates || updates.empty()) ? " DO NOTHING" : " DO UPDATE SET " + updates;
        }
        text += " RETURNING " + pkList(table);
        auto statement = db_.prepare(text);
        statement.bindAll(params);
        while (statement.step()) {
            written.keys.push_back(readKey(statement, table.primaryKey.size()));
            // Each returned row is noted as an insert change for the realtime hub, named by its
            // first key column.
            if (table.realtime) db_.noteChange({table.name, idText(written.keys.back()), ownerId, RowChange::Kind::insert});
        }
    }
    return written;
}

// Runs one owner-scoped SELECT per key, in the order the keys were written; a key whose row cannot
// be read back is left out.
Json RestHandler::renderKeys(const TableSpec& table, const std::string& ownerId, const std::vector<SelectItem>& select, const Written& written)
{
    const RowRenderer renderer(table, select);
    Json rows = Json::array();
    for (const auto& key : written.keys) {
        auto statement = db_.prepare("SELECT " + renderer.columnList() + " FROM " + RestSql::quoted(table.name) + " WHERE "
            + RestSql::quoted(table.ownerColumn) + " = ? AND " + pkCondition(table));
        std::vector<DbValue> params = {ownerId};
        params.insert(params.end(), key.begin(), key.end());
        statement.bindAll(params);
        if (statement.step()) rows.push_back(renderer.render(statement));
    }
    return rows;
}

Json RestHandler::insertAsServer(const TableSpec& table, const std::string& ownerId, const Json& rows)
{
    Database::Transaction transaction(db_);
    // asServer lets non-insertable columns through and generates ids, and the empty query and
    // Prefer give a plain insert without a conflict clause.
    const Written written = insertRows(table, ownerId, rows, RestQuery{}, Prefer{}, true);
    // The rows are rendered before commit, inside the same transaction that wrote them.
    Json out = renderKeys(table, ownerId, {}, written);
    transaction.commit();
    return out;
}

ApiResponse RestHandler::post(const TableSpec& table, const Caller& caller, const RestQuery& query, const Prefer& prefer, const Json& body)
{
    // session_events is routed before the filter check, so its own validation applies instead.
    if (table.name == "session_events") return postSessionEvents(caller, body);
    if (!query.filters.empty()) throw ApiError::rest(400, "PGRST100", "An insert takes no filters");
    const RowRenderer validateSelect(table, query.select); // refuses a bad select before anything is written
    Database::Transaction transaction(db_);
    const Written written = insertRows(table, caller.userId, body, query, prefer, false);
    // Rows are read back before commit, inside the transaction that wrote them.
    Json rows = prefer.representation ? renderKeys(table, caller.userId, query.select, written) : Json();
    transaction.commit();
    return prefer.representation ? ApiResponse::json(201, rows) : ApiResponse::empty(201);
}

ApiResponse RestHandler::postSessionEvents(const Caller& caller, const Json& body)
{
    const TableSpec& table = *TableCatalog::find("session_events");
    const std::int64_t now = WireTime::ms(clock_.now());
    std::vector<SessionEventLog::EventRow> rows;
    // Every row is validated before the transaction opens, so one bad row rejects the whole batch
    // with nothing written.
    for (const auto& raw : rowsOf(body)) {
        for (const auto& [key, value] : raw.items()) {
            if (!table.has(key)) throw unknownColumn(table, key);
            // created_at is refused outright. user_id is compared as a JSON value, so anything
            // other than the caller's id as a string is refused.
            if (key == "created_at") throw notWritable(table, key);
            if (key == "user_id" && value != caller.userId) throw refusedByOwner(table);
        }
        SessionEventLog::EventRow row;
        const auto id = JsonRead::string(raw, "id");
        const auto sessionId = JsonRead::string(raw, "session_id");
        const auto seq = JsonRead::integer(raw, "seq");
        const auto device = JsonRead::string(raw, "device");
        const Json* event = JsonRead::object(raw, "event");
        // The id must be from 1 to 200 characters long.
        if (!id || id->empty() || id->size() > 200) throw badValue(*table.column("id"), "an id");
        if (!sessionId) throw badValue(*table.column("session_id"), "a session id");
        if (!seq) throw badValue(*table.column("seq"), "a whole number");
        if (!device || device->empty()) throw badValue(*table.column("device"), "a device name");
        if (!event || !JsonRead::string(*event, "type")) throw badValue(*table.column("event"), "an event object with a type");
        // A missing at becomes null, which storedValue turns into NULL, and that fails the next
        // check as not a time.
        const DbValue at = storedValue(*table.column("at"), raw.contains("at") ? raw["at"] : Json());
        if (!std::holds_alternative<std::int64_t>(at)) throw badValue(*table.column("at"), "a time");
        SessionEventLog::EventRow parsed{*id, *sessionId, *seq, *device, std::get<std::int64_t>(at), *event};
        if (!SessionEventLog::timesAreSane(parsed)) throw badValue(*table.column("at"), "a time from 1970 up to 2200");
        rows.push_back(std::move(parsed));
    }

    Database::Transaction transaction(db_);
    // Each distinct session is fetched once per request, and the same Row is handed to every apply
    // for that session.
    std::map<std::string, SessionStore::Row> sessions;
    try {
        for (const auto& row : rows) {
            auto it = sessions.find(row.sessionId);
            if (it == sessions.end()) {
                auto session = sessions_.find(caller.userId, row.sessionId);
                // A session that is not found for this user refuses the whole batch; commit is
                // never reached.
                if (!session) throw refusedByOwner(table); // not one of the user's sessions
                it = sessions.emplace(row.sessionId, std::move(*session)).first;
            }
            events_.apply(it->second, {row}, now);
        }
    } catch (const SessionEventLog::DuplicateEvent&) {
        // A duplicate event anywhere in the batch becomes a 409 for the whole request.
        throw ApiError::rest(409, "23505", "duplicate key value violates unique constraint \"session_events_pkey\"");
    }
    transaction.commit();
    return ApiResponse::empty(201);
}

ApiResponse RestHandler::patch(const TableSpec& table, const Caller& caller, const RestQuery& query, const Prefer& prefer, const Json& body)
{
    // Unlike an insert, a PATCH does not accept an array.
    if (!body.is_object()) throw ApiError::rest(400, "PGRST102", "A PATCH body is one JSON object");
    const RowRenderer validateSelect(table, query.select);
    const std::int64_t now = WireTime::ms(clock_.now());
    std::string sets;
    std::vector<DbValue> params;
    for (const auto& [key, value] : body.items()) {
        const ColumnSpec* def = table.column(key);
        if (!def) throw unknownColumn(table, key);
        if (key == "updated_at") continue; // the client's clock: the server sets its own
        // Columns that may not be updated are refused with 403 rather than ignored.
        if (!def->updatable) throw notWritable(table, key);
        sets += (sets.empty() ? "" : ", ") + RestSql::quoted(key) + " = ?";
        params.push_back(storedValue(*def, value));
    }
    if (table.has("updated_at")) {
        // Later than now and than the row's last write, so the next guard is exact.
        sets += std::string(sets.empty() ? "" : ", ") + "\"updated_at\" = MAX(?, \"updated_at\" + 1)";
        // With the row at 5000 ms and the clock at 4000 ms, updated_at becomes 5001; with the
        // clock at 6000 ms it becomes 6000.
        params.push_back(now);
    }
    // A body with no columns, on a table without updated_at, runs no SQL and reports no rows
    // changed.
    if (sets.empty()) return prefer.representation ? ApiResponse::json(200, Json::array()) : ApiResponse::empty(204);

    const RestSql sql(table);
    const auto where = sql.where(caller.userId, query.filters);
    // The WHERE parameters follow the SET ones, matching their order in the statement.
    params.insert(params.end(), where.params.begin(), where.params.end());
    Database::Transaction transaction(db_);
    Written written;
    {
        auto statement = db_.prepare("UPDATE " + RestSql::quoted(table.name) + " SET " + sets + " WHERE " + where.sql + " RETURNING " + pkList(table));
        statement.bindAll(params);
        while (statement.step()) written.keys.push_back(readKey(statement, table.primaryKey.size()));
    }
    if (table.realtime) {
        // Every updated row is noted as an update change for the realtime hub.
        for (const auto& key : written.keys) db_.noteChange({table.name, idText(key), caller.userId, RowChange::Kind::update});
    }
    Json rows = prefer.representation ? renderKeys(table, caller.userId, query.select, written) : Json();
    transaction.commit();
    return prefer.representation ? ApiResponse::json(200, rows) : ApiResponse::empty(204);
}

ApiResponse RestHandler::remove(const TableSpec& table, const Caller& caller, const RestQuery& query, const Prefer& prefer)
{
    const RestSql sql(table);
    const auto where = sql.where(caller.userId, query.filters);
    Database::Transaction transaction(db_);
    Json rows = Json::array();
    // Rows for a representation are read before the delete, with the same filter, because
    // afterwards they are gone.
    if (prefer.representation) {
        const RowRenderer renderer(table, query.select);
        auto statement = db_.prepare("SELECT " + renderer.columnList() + " FROM " + RestSql::quoted(table.name) + " WHERE " + where.sql);
        statement.bindAll(where.params);
        while (statement.step()) rows.push_back(renderer.render(statement));
    }
    Written written;
    {
        auto statement = db_.prepare("DELETE FROM " + RestSql::quoted(table.name) + " WHERE " + where.sql + " RETURNING " + pkList(table));
        statement.bindAll(where.params);
        while (statement.step()) written.keys.push_back(readKey(statement, table.primaryKey.size()));
    }
    // The session cleanup runs for commitments whether or not the table is realtime.
    for (const auto& key : written.keys) {
        if (table.realtime) db_.noteChange({table.name, idText(key), caller.userId, RowChange::Kind::remove});
        // An open session left without its commitment would block every later start.
        if (table.name == "commitments") sessions_.deleteOpenOf(caller.userId, idText(key));
    }
    transaction.commit();
    return prefer.representation ? ApiResponse::json(200, rows) : ApiResponse::empty(204);
}
