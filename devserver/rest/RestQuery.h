#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A column, or a path into a JSON column: "data->contract->>witnessName".
// "->" gives the JSON value, "->>" (last step only) its text.
struct ColumnRef {
    std::string column;
    std::vector<std::string> path;
    bool asText = false;

    bool isPath() const { return !path.empty(); }
    // The key a selected value gets without an alias: the last step.
    std::string key() const { return path.empty() ? column : path.back(); }

    // Throws ApiError 400 for anything but that syntax.
    static ColumnRef parse(const std::string& text);
};

struct SelectItem {
    bool all = false; // "*"
    std::string alias;
    ColumnRef ref;

    std::string key() const { return alias.empty() ? ref.key() : alias; }
};

struct RestFilter {
    ColumnRef ref;
    bool negated = false;
    std::string op; // eq, neq, gt, gte, lt, lte, in, is
    std::string value;
    std::vector<std::string> list; // for "in"
};

struct OrderTerm {
    ColumnRef ref;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

// The query forms of the table surface: select (with aliases and JSON
// paths), filters, multi-column order, limit and offset, on_conflict.
// Anything else is refused with 400, never guessed at.
struct RestQuery {
    static constexpr std::int64_t kMaxLimit = 2000;
    // Each request's share of the server is bounded: every distinct query
    // is a statement to prepare, and SQLite refuses deep expressions.
    static constexpr size_t kMaxListItems = 300;
    static constexpr size_t kMaxFilters = 50;
    static constexpr size_t kMaxSelectItems = 100;
    static constexpr size_t kMaxOrderTerms = 10;
    static constexpr size_t kMaxPathSteps = 16;

    std::vector<SelectItem> select; // empty: every column
    std::vector<RestFilter> filters;
    std::vector<OrderTerm> order;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
    std::vector<std::string> onConflict;

    static RestQuery parse(const std::string& rawQuery);
};
