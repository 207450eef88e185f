#pragma once

#include "db/DbValue.h"

#include <optional>
#include <string>
#include <vector>

struct sqlite3_stmt;

// A prepared statement: bind, step, read columns. One borrowed from the
// database's cache is reset for its next user when destroyed (`busy` marks
// it lent); one made while the cached one was lent is finalized instead.
class Statement {
public:
    Statement(sqlite3_stmt* statement, bool* busy) : statement_(statement), busy_(busy) {}
    ~Statement();
    Statement(Statement&& other) noexcept : statement_(other.statement_), busy_(other.busy_) { other.statement_ = nullptr; }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters are numbered from 1 in the order of the `?` marks.
    Statement& bind(int index, const DbValue& value);
    Statement& bind(int index, const DbBlob& blob);
    Statement& bindAll(const std::vector<DbValue>& values);

    // True while a row is ready; false once the statement is done.
    bool step();
    // Runs to the end, for statements that return no rows.
    void run();

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::int64_t> optInteger(int column) const;
    std::optional<std::string> optText(int column) const;
    DbValue value(int column) const;

private:
    sqlite3_stmt* statement_;
    bool* busy_; // null for a statement of its own
};
