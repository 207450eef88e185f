#pragma once

#include <optional>
#include <string>
#include <vector>

// The tables the REST surface serves: their visible columns with types, who
// owns a row, which columns a client may write, and which methods are open.
// Columns that are not listed (digests, private state) cannot be selected,
// filtered or written.
enum class ColumnType {
    text,
    integer,
    timestamp,   // stored as milliseconds, sent as ISO-8601 with milliseconds
    timestampMs, // stored as milliseconds, sent as a number of milliseconds
    json,
};

struct ColumnSpec {
    // `steps`: an array of objects whose "id", "text" and "state" are text
    // and "at" a number when present, the shape the program reads back.
    enum class JsonKind { any, object, array, steps };

    std::string name;
    ColumnType type = ColumnType::text;
    bool insertable = false; // a POST may set it
    bool updatable = false;  // a PATCH may set it
    bool required = false;   // an insert must carry it
    JsonKind jsonKind = JsonKind::any;
};

struct TableSpec {
    std::string name;
    std::vector<ColumnSpec> columns; // in the order of select=*
    std::string ownerColumn;         // "user_id", or "id" for profiles
    std::vector<std::string> primaryKey;
    bool get = true;
    bool post = false;
    bool patch = false;
    bool remove = false;
    bool realtime = false;   // changes go to the owner's realtime channel
    bool serverMadeId = false;

    // Rows that stand for stretches of time. A read asking for stretches
    // that end after a moment is also bounded below on their start, by that
    // moment less the owner's longest stretch (an indexed maximum), so it
    // walks the start index over the window and never the owner's history.
    struct Stretch {
        std::string start;
        std::string end;
    };
    std::optional<Stretch> stretch;

    const ColumnSpec* column(const std::string& name) const;
    bool has(const std::string& name) const { return column(name) != nullptr; }
};

namespace TableCatalog {
const TableSpec* find(const std::string& name);
const std::vector<TableSpec>& all();
} // namespace TableCatalog
