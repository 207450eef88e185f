#pragma once

#include "Json.h"
#include "rest/RestQuery.h"
#include "rest/TableCatalog.h"

#include <string>
#include <vector>

class Statement;

// Renders selected rows as the client decodes them: text as strings,
// integers as integers, timestamps as ISO-8601 with milliseconds (the
// millisecond columns as numbers), JSON columns as JSON, "->" paths as the
// JSON value and "->>" paths as text, null where a key is missing.
class RowRenderer {
public:
    // An empty select means every column. Throws ApiError 400 for an
    // unknown column or a path into a column that is not JSON.
    RowRenderer(const TableSpec& table, const std::vector<SelectItem>& select);

    // The stored columns to fetch, in order; render() reads them in this order.
    const std::vector<std::string>& columns() const { return columns_; }
    std::string columnList() const;
    Json render(const Statement& row) const;

    // The text "->>" gives for a JSON value; nothing for null.
    static std::optional<std::string> jsonText(const Json& value);

private:
    struct Item {
        std::string key;
        size_t columnIndex = 0;
        const ColumnSpec* def = nullptr;
        ColumnRef ref;
    };

    const TableSpec& table_;
    std::vector<std::string> columns_;
    std::vector<Item> items_;
};
