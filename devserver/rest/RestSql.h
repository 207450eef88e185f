#pragma once

#include "db/DbValue.h"
#include "rest/RestQuery.h"
#include "rest/TableCatalog.h"

#include <optional>
#include <string>
#include <vector>

// Turns the parsed query forms into SQL text with '?' parameters for one
// table. Names reach the SQL only after they were found in the catalog;
// every value, JSON path steps included, travels as a parameter.
class RestSql {
public:
    struct Fragment {
        std::string sql;
        std::vector<DbValue> params;
    };

    explicit RestSql(const TableSpec& table) : table_(table) {}

    // "<owner> = ? AND <filter> AND ...": the owner condition always first.
    Fragment where(const std::string& ownerId, const std::vector<RestFilter>& filters) const;
    // " ORDER BY ..." or empty.
    Fragment orderBy(const std::vector<OrderTerm>& order) const;

    // The column named, or 400 42703 when the table has no such visible column.
    const ColumnSpec& column(const std::string& name) const;
    static std::string quoted(const std::string& name) { return "\"" + name + "\""; }

    // A JSON path in SQLite's form: $."key"[0]...
    static std::string sqlitePath(const std::vector<std::string>& steps);

private:
    Fragment expression(const ColumnRef& ref) const;
    Fragment condition(const RestFilter& filter) const;
    std::optional<Fragment> stretchStartBound(const std::string& ownerId, const RestFilter& filter) const;
    DbValue typedValue(const ColumnRef& ref, const std::string& text) const;

    const TableSpec& table_;
};
