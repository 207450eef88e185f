/*
 * Reads and writes the one day_dumps row per user and day, keeping the JSON record in a shape
 * callers can index without checks. read normalises the stored text, item finds an item by its id,
 * and save inserts or updates the row and then notes the change.
 */
#include "functions/DayDumpRows.h"

#include "Ids.h"
#include "JsonRead.h"
#include "db/Database.h"

std::optional<DayDumpRow> DayDumpRow::read(Database& db, const std::string& userId, const std::string& day)
{
    auto statement = db.prepare("SELECT id, record FROM day_dumps WHERE user_id = ? AND day_key = ?");
    statement.bindAll({userId, day});
    if (!statement.step()) return std::nullopt;
    // The parse does not throw. Text that is not a JSON object becomes an empty object, and items
    // is forced to an array.
    DayDumpRow row{statement.text(0), Json::parse(statement.text(1), nullptr, false)};
    if (!row.record.is_object()) row.record = Json::object();
    if (!row.record.contains("items") || !row.record["items"].is_array()) row.record["items"] = Json::array();
    return row;
}

Json* DayDumpRow::item(const std::string& itemId)
{
    auto items = record.find("items");
    if (items == record.end() || !items->is_array()) return nullptr;
    for (auto& item : *items) {
        if (JsonRead::string(item, "id") == itemId) return &item;
    }
    return nullptr;
}

void DayDumpRow::save(Database& db, const std::string& userId, const std::string& day, std::int64_t nowMs)
{
    // An empty id means the row was never stored, so it gets a fresh id and an insert.
    const bool inserted = id.empty();
    if (inserted) {
        id = Ids::make();
        db.prepare("INSERT INTO day_dumps (id, user_id, day_key, record, updated_at) VALUES (?, ?, ?, ?, ?)")
            .bindAll({id, userId, day, record.dump(), nowMs})
            .run();
    } else {
        db.prepare("UPDATE day_dumps SET record = ?, updated_at = ? WHERE id = ? AND user_id = ?").bindAll({record.dump(), nowMs, id, userId}).run();
    }
    db.noteChange({"day_dumps", id, userId, inserted ? RowChange::Kind::insert : RowChange::Kind::update});
}
