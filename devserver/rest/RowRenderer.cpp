/*
 * Builds, from a select list, the list of stored columns to fetch for one table and the way each
 * fetched row becomes a JSON object. The constructor resolves every select item against the table
 * through RestSql::column and records each distinct stored column once in columns_, plus one Item
 * per output key in items_. columnList() quotes columns_ for the SELECT, and render() reads the
 * fetched Statement by the same indexes. Plain columns go through scalar(). Path items parse their
 * JSON column once per row and walk it with step().
 */
#include "rest/RowRenderer.h"

#include "WireTime.h"
#include "db/Statement.h"
#include "http/ApiError.h"
#include "rest/RestSql.h"

#include <algorithm>

namespace {

// Converts one cell by the column's declared type. parse is called with exceptions off, so JSON
// text that does not parse comes back as a discarded value instead of throwing.
Json scalar(const ColumnSpec& def, const Statement& row, int index)
{
    if (row.isNull(index)) return nullptr;
    switch (def.type) {
    case ColumnType::text: return row.text(index);
    case ColumnType::integer:
    case ColumnType::timestampMs: return row.integer(index);
    case ColumnType::timestamp: return WireTime::iso(row.integer(index));
    case ColumnType::json: return Json::parse(row.text(index), nullptr, false);
    }
    return nullptr;
}

// Takes one path step: a key into an object, or an all-digit key as an index into an array. A key
// longer than nine digits is treated as out of range, so std::stoul never sees a number too big
// for it. For example, "1" on a three-element array gives the second element and "12" gives null.
const Json* step(const Json& value, const std::string& key)
{
    if (value.is_object()) {
        auto it = value.find(key);
        return it == value.end() ? nullptr : &*it;
    }
    if (value.is_array() && !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const size_t index = key.size() > 9 ? value.size() : std::stoul(key);
        return index < value.size() ? &value[index] : nullptr;
    }
    return nullptr;
}

} // namespace

RowRenderer::RowRenderer(const TableSpec& table, const std::vector<SelectItem>& select) : table_(table)
{
    const RestSql sql(table);
    // Reuses the slot of a column that is already fetched, so data->a and data->b fetch data once
    // and both items share its index.
    auto indexOf = [&](const std::string& name) {
        auto it = std::find(columns_.begin(), columns_.end(), name);
        if (it != columns_.end()) return static_cast<size_t>(it - columns_.begin());
        columns_.push_back(name);
        return columns_.size() - 1;
    };
    auto add = [&](const std::string& key, const ColumnRef& ref) {
        // column() throws 400 42703 for a name the catalog does not list, before any Item is
        // added.
        const ColumnSpec& def = sql.column(ref.column);
        if (ref.isPath() && def.type != ColumnType::json)
            throw ApiError::rest(400, "42883", "operator does not exist: " + def.name + " is not a JSON column");
        items_.push_back(Item{key, indexOf(def.name), &def, ref});
    };
    // everything is true for an empty select or one holding a star. Stars are expanded in place by
    // the loop, and the block after it adds all columns only when nothing was selected.
    const bool everything = select.empty() || std::any_of(select.begin(), select.end(), [](const SelectItem& i) { return i.all; });
    for (const auto& item : select) {
        if (item.all) {
            // Each star adds every listed column under its own name. A column also named elsewhere
            // gets a second Item but the same fetch slot, and the later Item writes over the same
            // key in render().
            for (const auto& def : table.columns) add(def.name, ColumnRef{def.name, {}, false});
        } else {
            add(item.key(), item.ref);
        }
    }
    if (select.empty() && everything) {
        for (const auto& def : table.columns) add(def.name, ColumnRef{def.name, {}, false});
    }
}

std::string RowRenderer::columnList() const
{
    std::string out;
    for (const auto& name : columns_) out += (out.empty() ? "" : ", ") + RestSql::quoted(name);
    return out;
}

std::optional<std::string> RowRenderer::jsonText(const Json& value)
{
    if (value.is_null() || value.is_discarded()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

Json RowRenderer::render(const Statement& row) const
{
    Json out = Json::object();
    // Caches the parsed document per fetched column for this row only, so several paths into one
    // column parse it once.
    std::vector<std::optional<Json>> parsed(columns_.size());
    for (const auto& item : items_) {
        const int index = static_cast<int>(item.columnIndex);
        if (!item.ref.isPath()) {
            out[item.key] = scalar(*item.def, row, index);
            continue;
        }
        auto& document = parsed[item.columnIndex];
        // A NULL cell becomes JSON null and a bad text becomes a discarded value. step() treats
        // both as neither an object nor an array, so any path through them yields null.
        if (!document) document = row.isNull(index) ? Json(nullptr) : Json::parse(row.text(index), nullptr, false);
        const Json* value = &*document;
        for (const auto& key : item.ref.path) {
            value = value ? step(*value, key) : nullptr;
        }
        if (!value) {
            out[item.key] = nullptr;
        } else if (item.ref.asText) {
            // Strings come out unquoted and other values as their JSON text, so 5 becomes "5".
            // JSON null and discarded values give null.
            const auto text = jsonText(*value);
            out[item.key] = text ? Json(*text) : Json(nullptr);
        } else {
            out[item.key] = *value;
        }
    }
    return out;
}
